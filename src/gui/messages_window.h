// The messages window: the lines of this program run, or else the message file of the last run,
// in a read-only view that can be saved as an RTF document, copied and cleared. The main window
// creates it once and shows it again for every Show Messages.
#pragma once

#include <QMainWindow>
#include <string>
#include <vector>

#include "core/scan/run_event.h"

class QPlainTextEdit;

namespace korvisto {
class RunLog;
}

namespace korvisto::gui {

class Prompter;

class Meldungsformular : public QMainWindow {
  Q_OBJECT

 public:
  // `prompter` must outlive the window. The message file is app_data_folder + kMessageFileName;
  // saving starts in `documents_folder`.
  Meldungsformular(Prompter& prompter, const std::string& app_data_folder,
                   const std::string& documents_folder, QWidget* parent = nullptr);

  // Shows the lines of `log`, or when it has none those of the message file, and brings the
  // window to the front, scrolled to the last line; the caption tells which, and names
  // `last_command` (the kind of the last command that wrote into `log`; without one, Backup).
  void ShowMessages(const RunLog& log, RunKind last_command = RunKind::kBackup);

  // The window's commands, by the names of their handlers.
  void Speichernunter1Click();  // saves the view as an RTF document
  void CloseWindow();           // hides the window
  void ClearTextClick();
  void IndieZwischenablagekopieren1Click();  // copies the selection
  void Hilfe1Click();

 signals:
  void helpRequested(int context);

 private:
  void BuildMenus();
  void ShowLines(const std::vector<std::string>& lines);
  std::vector<std::string> ViewLines() const;

  Prompter& prompter_;
  std::string app_data_folder_;
  std::string documents_folder_;
  QPlainTextEdit* Erg = nullptr;
};

}  // namespace korvisto::gui
