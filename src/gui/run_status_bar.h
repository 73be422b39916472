// The main window's status bar: while a command scans, the count of files found; while it runs,
// a progress bar with the files and bytes gone through of what the scan found, the rate, the
// time left and the file at hand; always the result of the last run with its time (before the
// first run, the date of the last backup). The window's caption stays the status line besides.
#pragma once

#include <QStatusBar>
#include <QTimer>
#include <functional>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/runs/engine.h"
#include "gui/run_progress.h"

class QLabel;
class QProgressBar;

namespace korvisto::gui {

class RunStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  // Follows the runs of `engine`, which must outlive the bar's listening.
  RunStatusBar(Engine& engine, Locale locale, QWidget* parent,
               ProgressClocks clocks = SystemClocks());

  // The moment of the last backup that the configuration holds (kNoBackupYet for none), shown
  // as LastBackupText gives it, kept up to date every minute, until a run ends.
  void ShowLastBackup(TDateTime moment);
  // A command has returned (RunProgress::CommandEnded).
  void CommandEnded();
  // Stop was asked for: the run ends at its next file.
  void Stopping();
  // The command asks the user about what its scan found: the scan's count is no longer news.
  void Asking();
  // Shows where the command is now. Called by the bar's own timer four times a second while a
  // command scans or runs, as often as the run lets messages through.
  void Refresh();

  RunProgress& progress() { return progress_; }

 private:
  void StageChanged();

  Locale locale_;  // with four-digit years (WithFourDigitYears)
  std::function<TDateTime()> now_;
  RunProgress progress_;
  QProgressBar* bar_ = nullptr;
  QLabel* detail_ = nullptr;  // the count found, or the run's position
  QLabel* file_ = nullptr;    // the file at hand
  QLabel* last_ = nullptr;    // the last run's result
  QTimer refresh_;
  QTimer age_;  // tells anew how long ago the last backup was
  TDateTime last_backup_ = 0;
  bool stopping_ = false;
};

}  // namespace korvisto::gui
