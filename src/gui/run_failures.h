// The panel above the job list that keeps a command's failures in sight once it has returned:
// how many steps failed, the first of their log lines ("Folder not found: /home/anna/Letters",
// "… (Read-only file system)"), and a button to the whole log. It also knows which job folders
// the command found missing, so that the job list can mark their rows. Hidden while the last
// command had no failure.
#pragma once

#include <QFrame>
#include <QStringList>
#include <set>
#include <string>

#include "core/runs/engine.h"

class QLabel;
class QPushButton;

namespace korvisto::gui {

class RunFailures : public QFrame {
  Q_OBJECT

 public:
  // Listens to `engine`, which must outlive the panel's listening.
  RunFailures(Engine& engine, QWidget* parent);

  // A command begins: what the last one found is forgotten, and the panel hides.
  void CommandStarted();
  // The command has returned: the panel shows its failures, if there were any.
  void CommandEnded();

  // The folders that the command's scans did not find, as the events named them.
  const std::set<std::string>& missingFolders() const { return missing_; }
  // The failures' log lines heard so far, in their order.
  const QStringList& lines() const { return lines_; }

  // How many failure lines the panel shows before it points to the whole log.
  static constexpr int kLinesShown = 3;

 signals:
  // The user asked for the whole log.
  void showMessagesRequested();

 private:
  void Heard(const RunEvent& event, const std::string& line);

  QLabel* text_ = nullptr;
  QPushButton* show_all_ = nullptr;
  QStringList lines_;
  std::set<std::string> missing_;
};

}  // namespace korvisto::gui
