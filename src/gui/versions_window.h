// The versions window: for a source file or folder, every version that the versions folder keeps
// (ListKeptVersions) with its run, size, time and how the mirror's copy stands to it; the chosen
// one opened read-only with the desktop's program for its type, or written back to its place or
// into another folder (RestoreKeptVersion, as korvisto-cli restore-version does). The main window
// creates it once and shows it again for every Versions command.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/runs/version_restore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTemporaryDir;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace korvisto {
class JobList;
}

namespace korvisto::gui {

class Prompter;

class VersionsWindow : public QDialog {
  Q_OBJECT

 public:
  // Lists with the versions folder of `engine`'s settings, the target folder of `jobs` and the
  // engine's ignore prefix as they are at each listing; restores report to `engine`. `prompter`,
  // `engine` and `jobs` must outlive the window.
  VersionsWindow(Prompter& prompter, Engine& engine, const JobList& jobs,
                 QWidget* parent = nullptr);
  ~VersionsWindow() override;

  // Shows the window for `path` (unchanged when empty), lists its versions and brings the window
  // to the front.
  void ShowFor(const QString& path);

  // Lists the versions of the path in the field; the line below the list says how many, or why
  // there are none.
  void List();
  // Opens a read-only copy of the chosen version (ReadOnlyCopy in a folder of its own that lives
  // as long as the window) with open_file.
  void OpenClick();
  // Writes the chosen version back to its place, asking first when a file is there.
  void RestoreClick();
  // Writes the chosen version into a folder that the user chooses, under its own name, asking
  // first when a file of that name is there.
  void RestoreToClick();

  const std::vector<KeptVersion>& versions() const { return versions_; }

  // Opens a file with the desktop's program for its type; returns whether that started. Tests
  // replace it.
  std::function<bool(const std::string& path)> open_file;

 signals:
  void helpRequested(int context);

 private:
  // Builds the window row by row, top to bottom: each step below adds its row to `layout`.
  void BuildWidgets();
  void BuildPathRow(QVBoxLayout& layout);  // the file or folder whose versions are listed
  void BuildList(QVBoxLayout& layout);     // the versions
  void BuildStatus(QVBoxLayout& layout);   // how many, or why there are none
  void BuildButtons(QVBoxLayout& layout);  // the commands on the chosen version
  void Browse();
  // The chosen version, or nullptr (the buttons are then disabled).
  const KeptVersion* Chosen() const;
  void UpdateButtons();
  // Writes `version` to `place` below `root` and lists again; says what failed.
  void Restore(const KeptVersion& version, const std::string& root, const std::string& place);

  Prompter& prompter_;
  Engine& engine_;
  const JobList& jobs_;
  std::vector<KeptVersion> versions_;
  std::unique_ptr<QTemporaryDir> view_folder_;  // the read-only copies that were opened
  QLineEdit* Pfad = nullptr;
  QToolButton* browse_ = nullptr;
  QTreeWidget* Liste = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* restore_to_ = nullptr;
};

}  // namespace korvisto::gui
