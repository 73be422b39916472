// The versions window: for a source file or folder as it is now, every version that the versions
// folder keeps (ListKeptVersions) with its run, size, time and how the mirror's copy stands to it;
// the chosen one opened read-only with the desktop's program for its type, or written back to its
// place or into another folder (RestoreKeptVersion, as korvisto-cli restore-version does). At a
// past moment (MomentChooser), the file or folder as it was then (StateAt) as a tree; a file of it
// opened read-only in the same way, and a file or folder of it restored below a root folder as
// korvisto-cli restore-folder --as-of does. The main window creates it once and shows it again for
// every Versions command.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runs/commands.h"
#include "core/runs/past_state.h"
#include "core/runs/version_restore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTemporaryDir;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace korvisto {
class JobList;
}

namespace korvisto::gui {

class MomentChooser;
class Prompter;

// Runs the Selective restore of `choice` as the main window runs its commands (with its
// questions, over `asker`); nullopt when it did not run, another command running.
using StateRestorer =
    std::function<std::optional<CommandOutcome>(QWidget* asker, const SelectiveRestoreChoice&)>;

class VersionsWindow : public QDialog {
  Q_OBJECT

 public:
  // Lists with the versions folder of `engine`'s settings, the target folder of `jobs` and the
  // engine's ignore prefix as they are at each listing; restores report to `engine`, those of a
  // past state run through `restore_state`. `prompter`, `engine` and `jobs` must outlive the
  // window.
  VersionsWindow(Prompter& prompter, Engine& engine, const JobList& jobs,
                 StateRestorer restore_state, QWidget* parent = nullptr);
  ~VersionsWindow() override;

  // Shows the window for `path` (unchanged when empty), lists its versions and brings the window
  // to the front.
  void ShowFor(const QString& path);

  // Lists the versions of the path in the field, or at a past moment its state then; the line
  // below says how many, or why there are none. The moment chooser offers the runs kept.
  void List();
  // Opens a read-only copy of the chosen version, or of the chosen file of the past state
  // (ReadOnlyCopy in a folder of its own that lives as long as the window), with open_file.
  void OpenClick();
  // Writes the chosen version back to its place, asking first when a file is there. Not at a
  // past moment.
  void RestoreClick();
  // Writes the chosen version into a folder that the user chooses, under its own name, asking
  // first when a file of that name is there. At a past moment, restores the chosen file or
  // folder as it was then below a root folder that the user chooses, re-created there at its
  // source path: the Selective restore of that moment, overwriting every file there, after its
  // question (through restore_state).
  void RestoreToClick();

  const std::vector<KeptVersion>& versions() const { return versions_; }
  // The state listed at a past moment; nullopt as it is now.
  const std::optional<PastState>& state() const { return state_; }

  // Opens a file with the desktop's program for its type; returns whether that started. Tests
  // replace it.
  std::function<bool(const std::string& path)> open_file;

 signals:
  void helpRequested(int context);

 private:
  // Builds the window row by row, top to bottom: each step below adds its row to `layout`.
  void BuildWidgets();
  void BuildPathRow(QVBoxLayout& layout);    // the file or folder whose versions are listed
  void BuildMomentRow(QVBoxLayout& layout);  // as it is now, or at a past moment
  void BuildViews(QVBoxLayout& layout);      // the versions, or a past state, or why not
  void BuildStatus(QVBoxLayout& layout);     // how many, or why there are none
  void BuildButtons(QVBoxLayout& layout);    // the commands on the chosen version or place
  void Browse();
  // The list of the versions of `places` (none without), as it is now.
  void ListVersions(const std::optional<VersionPlaces>& places);
  // The tree of the state of `places` at `moment` (none without), or in its place why there is
  // none (RefusalText) or that nothing stood there then.
  void ListState(const std::optional<VersionPlaces>& places, TDateTime moment);
  // Shows `text` in place of the state's tree.
  void ShowNoState(const QString& text);
  // Opens a read-only copy of `content`'s kept file (its `stored` path).
  void OpenCopy(const KeptVersion& content);
  // Opens the chosen file of the past state, where its content lies now.
  void OpenStateFile();
  void RestoreStateTo();
  // The item of the past state's tree that is chosen, or nullptr.
  const QTreeWidgetItem* ChosenPlace() const;
  // The chosen version, or nullptr (the buttons are then disabled).
  const KeptVersion* Chosen() const;
  void UpdateButtons();
  // Writes `version` to `place` below `root` and lists again; says what failed.
  void Restore(const KeptVersion& version, const std::string& root, const std::string& place);

  Prompter& prompter_;
  Engine& engine_;
  const JobList& jobs_;
  StateRestorer restore_state_;
  std::vector<KeptVersion> versions_;
  std::optional<PastState> state_;
  std::unique_ptr<QTemporaryDir> view_folder_;  // the read-only copies that were opened
  QLineEdit* Pfad = nullptr;
  QToolButton* browse_ = nullptr;
  MomentChooser* moment_ = nullptr;
  QStackedWidget* views_ = nullptr;  // the versions' list, the state's tree or why there is none
  QTreeWidget* Liste = nullptr;
  QTreeWidget* state_tree_ = nullptr;
  QLabel* no_state_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* restore_to_ = nullptr;
};

}  // namespace korvisto::gui
