// The main window: the job list with its edit fields, the target folder, the main menu and the
// tray menu with every command, the toolbar of the runs with Stop, the status line (the window's
// caption) that the runs report through, and the status bar that shows their progress. It owns the
// program's core objects; its widgets show them.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/config/form_state.h"
#include "core/config/job_list.h"
#include "core/config/job_list_editor.h"
#include "core/config/job_list_file.h"
#include "core/config/settings.h"
#include "core/config/target_arrival.h"
#include "core/config/user_paths.h"
#include "core/runs/commands.h"
#include "core/runs/engine.h"
#include "gui/gui_host.h"
#include "gui/notifier.h"
#include "gui/run_notifications.h"

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;
class QToolBar;

namespace korvisto::gui {

class BereinigenForm;
class Einstellungenformular;
class HelpWindow;
class Meldungsformular;
class MountWatch;
class PathEdit;
class Prompter;
class RestoreForm;
class RunFailures;
class RunStatusBar;
class SelectiveRestoreForm;
class SuchenErsetzenForm;
class VersionsWindow;

// Whether the program puts an icon into a system tray: where the desktop offers one, or as a
// test wants it.
enum class SystemTray { kDetect, kPresent, kAbsent };

// How the window shows at start: normally, or as the automatic mode leaves it while it waits:
// hidden in the tray, or minimized where there is no tray to come back from.
enum class StartView { kNormal, kHidden, kMinimized };

// The caption for the status message `message`: each carriage return, with the blanks around
// it, becomes a dash between blanks, since a title bar shows no line break.
QString CaptionLine(const QString& message);

// `text` as it is when it has at most `longest` characters, else cut before the first word that
// does not fit, with "…": without a number or a comma, colon or dash that the cut leaves at the
// end ("found, 1…" becomes "found…"); a first word too long is cut within.
QString CutBetweenWords(const QString& text, qsizetype longest);

// The tray's tooltip for the caption `caption`: CutBetweenWords at 127 characters.
QString TrayToolTip(const QString& caption);

// How many characters of a title a window `width` pixels wide shows whole. Window managers cut a
// longer title where their room ends, in the middle of a word; that room is theirs (the title
// font, the buttons beside it, a title centred or not) and no font metrics of the program's own
// tell it. It is reckoned for the common desktops: kTitleFrame pixels for the buttons and the
// icon, kTitleCharWidth pixels a character, as a bold title font of 10 to 11 points takes on
// average; kShortestTitle characters at the least. The texts of the title are worded to fit the
// window's first width (44 characters); a longer one is cut between words.
inline constexpr int kTitleFrame = 120;
inline constexpr int kTitleCharWidth = 8;
inline constexpr int kShortestTitle = 20;
qsizetype TitleRoom(int width);

// Widths of the grid's first two columns for the room `width`, from the widest text of each
// column (a, b in pixels): each gets 16 pixels more, shrunk in proportion when both do not fit.
std::pair<int, int> FitColumnWidths(int width, int widest_folder, int widest_filter);

class KorvistoMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window (FormCreate) and the dialogs, loads the default configuration into them
  // and takes the automatic mode's decision. A default configuration that cannot be read is
  // reported once, and the window starts with an empty job list and the dialogs' design values.
  // Runs and the start tell the desktop through `notifier` (run_notifications.h); with a tray,
  // notifications that the desktop cannot show go to the tray's balloon. `paths`, `prompter` and
  // `notifier` must outlive the window.
  KorvistoMainForm(const UserPaths& paths, Prompter& prompter, Locale locale, Notifier& notifier,
                   SystemTray tray = SystemTray::kDetect);
  ~KorvistoMainForm() override;

  // The status line: caption (CaptionLine), hint and tray tooltip. The title bar shows the
  // caption cut between words to the window's width (TitleRoom); the hint and the tray's tooltip
  // show it whole. Runs notify the desktop through their events, not through the status line.
  void SetCaption(const QString& Nachricht);
  // The caption last set, whole.
  const QString& caption() const { return caption_; }

  Engine& engine() { return engine_; }
  JobList& jobs() { return jobs_; }
  JobListEditor& editor() { return editor_; }
  Settings& settings() { return settings_; }
  Prompter& prompter() { return prompter_; }
  QTimer& timer() { return Timer1; }
  QMenu* trayMenu() const { return tray_menu_; }
  TDateTime Datum = 0;  // date of the last backup

  // Whether a command is scanning or running.
  bool commandRunning() const { return running_; }
  StartView startView() const { return start_view_; }
  // Shows the window at the program's start as startView() says.
  void ShowAtStart();
  Einstellungenformular& settingsDialog() { return *settings_dialog_; }
  // Keeps the window within `room`: at a large scale factor its form is taller than a small
  // screen, and then scrolls.
  void FitInto(const QRect& room);

  // Closes the window when no command runs, else as soon as the running one has returned.
  void RequestClose();

  // Watches the mount table `table` (kMountTable from the start) for the target's drive, in
  // place of the table watched so far.
  void WatchMounts(const QString& table);
  MountWatch& mountWatch() { return *mount_watch_; }

  // The window's commands, by the names of their handlers.
  void AusfuehrenbutClick();
  void RestorebutClick();
  void RestoreSelectedClick();
  void CompareClick();
  // Compare with the content check, each copy read from the drive (CompareCommand, kDrive).
  void VerifyClick();
  void DeleteCleanClick();
  void EinstellungenbutClick();
  void MeldungenbutClick();
  void HelpbutClick();
  void InfoClick();
  // Shows the help page of `context`.
  void ShowHelp(int context);
  HelpWindow& helpWindow() { return *help_; }
  void LadenbutClick();
  void SavebuttonClick();
  void Defaultconfig();
  void MinimizAppClick();
  void PopupHauptfensterzeigenClick();
  void BeendenbutClick();
  // Stops the command at hand at its next file (AbortRun) and keeps the program open.
  void StopClick();
  void SearchReplaceClick();
  // Opens the versions window on the folder of the selected job row.
  void VersionsClick();
  VersionsWindow& versionsWindow() { return *versions_; }
  void GridClick();
  void AnfuegenbutClick();
  void AendernbutClick();
  void DelbutClick();
  void Wurde_geaendert();
  void VerzeichnisClick();

 signals:
  // The window has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Fits the title to the new width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The central widget, in steps (main_window_widgets.cpp): the target folder's group, the source
  // row's group with the buttons that edit the job list, the job list and the hint shown while it
  // is empty. Each creates the widgets of its part, lays them out and connects them.
  void BuildWidgets();
  QGroupBox* BuildFolderGroup(QWidget* central);
  QGroupBox* BuildSourceGroup(QWidget* central);
  void BuildListButtons(QGroupBox& sources, QGridLayout& grid_layout);
  void BuildJobGrid(QWidget* central);
  void BuildEmptyHint(QWidget* central);
  void BuildMenus();
  void BuildTray();
  // The toolbar of the run commands with Stop, and the status bar that follows the runs.
  void BuildRunControls();
  // The run commands' texts beside their icons where the whole toolbar fits the window so, else
  // under them: no command, Stop above all, hides behind the toolbar's extension button.
  void FitRunBar();
  QAction* AddAction(QMenu* menu, const QString& name, const QString& text,
                     const QKeySequence& shortcut, void (KorvistoMainForm::*handler)());
  void FormCreate();
  // Keeps the window within the screen's free room (FitInto).
  void FitIntoScreen();
  void CreateDialogs();
  // Loads the default configuration, after its backup copy has taken the place of a file that
  // was not written completely (RepairFormStateFile), and then says so once.
  void LoadDefaultConfiguration();
  // What the start says when the backup copy of the default configuration took its place.
  QString RestoredConfigurationText(FormStateRepair repair) const;
  // The settings dialog's values become the runs' settings.
  void ApplySettings();
  void StartAutomaticMode();
  // Tells the desktop when the last backup is long ago (OldBackupReminder).
  void RemindOfOldBackup();
  // A look at the target after the mount table changed or another target was chosen: backs up,
  // with one notification, when its drive has come and a backup is due (TargetArrival), unless
  // a command runs.
  void LookAtTarget();
  // The Backup command for a backup that nobody started by hand: at the settings' priority.
  void UnattendedBackup();
  // Fits the grid's columns to their texts and to the grid's width: after every change of the
  // job list and whenever the grid's size changes.
  void FormCanResize();
  // Asks whether to save the default configuration when there is none (no job rows stored);
  // asks nothing when the file cannot be read. Throws what saving throws.
  void FormClose();
  // Runs a command of `kind` that scans or runs, with every other such command disabled
  // meanwhile. Once it has returned, the status line says how a run that was stopped ended, and
  // goes back to what it said before when the command did nothing (Cancel, a declined question).
  void RunCommand(RunKind kind, const std::function<CommandOutcome()>& command);
  // The status line once `command` has returned `outcome`, with `before` the caption it had.
  void CaptionOutcome(CommandOutcome outcome, const QString& before);
  // Asks over `asker` before a restore in `mode` below `root` writes the files of `plan`
  // (RestoreQuestion); true, without asking, when there is nothing to write.
  bool ConfirmRestore(QWidget* asker, int32_t mode, const std::string& root,
                      const std::vector<PlannedRestore>& plan);
  // The Selective restore of `choice` for the versions window, as RestoreSelectedClick runs it
  // after its dialog, its question asked over `asker`; nullopt when another command runs.
  std::optional<CommandOutcome> RestoreFromVersionsWindow(QWidget* asker,
                                                          const SelectiveRestoreChoice& choice);
  void SetCommandsEnabled(bool enabled);
  void ShowJobList();
  // Marks the rows whose folder the last command did not find.
  void MarkMissingFolders();
  void ShowFields();
  int TopSelectedRow() const;
  QString ConfigFilter() const;

  const UserPaths& paths_;
  Prompter& prompter_;
  Notifier& notifier_;
  SystemTray tray_use_;
  Locale locale_;
  JobList jobs_;
  JobListEditor editor_{jobs_};
  Settings settings_;
  GuiHost host_{*this};
  Engine engine_{host_, settings_, locale_};
  RunNotifications run_notifications_{engine_, notifier_};
  QTimer Timer1;
  TargetArrival arrival_;

  PathEdit* Zielverzeichnis = nullptr;
  PathEdit* Verzeichnis = nullptr;
  QLineEdit* Filter = nullptr;
  QCheckBox* Ausschliessen = nullptr;
  QTableWidget* Grid = nullptr;
  QLabel* empty_hint_ = nullptr;  // what to do first, while the job list is empty
  RestoreForm* restore_form_ = nullptr;
  BereinigenForm* clean_form_ = nullptr;
  SuchenErsetzenForm* search_replace_ = nullptr;
  Einstellungenformular* settings_dialog_ = nullptr;
  Meldungsformular* messages_ = nullptr;
  SelectiveRestoreForm* selective_form_ = nullptr;
  VersionsWindow* versions_ = nullptr;
  // Without a parent: a window-modal dialog blocks its parent's windows, and help opened from
  // the dialog must stay usable while the dialog is open.
  std::unique_ptr<HelpWindow> help_;
  std::unique_ptr<SettingsFormSteps> settings_steps_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  QToolBar* run_bar_ = nullptr;
  int run_bar_width_beside_ = 0;
  QAction* stop_ = nullptr;
  RunStatusBar* status_bar_ = nullptr;
  RunFailures* failures_ = nullptr;
  MountWatch* mount_watch_ = nullptr;
  std::vector<QAction*> run_actions_;    // commands that scan or run
  std::vector<QKeySequence> shortcuts_;  // of the main menu, kept from edit fields
  bool running_ = false;
  bool close_requested_ = false;
  RunKind last_command_ = RunKind::kBackup;  // the last command that RunCommand ran
  StartView start_view_ = StartView::kNormal;
  QString caption_ = QStringLiteral("Korvisto");
};

}  // namespace korvisto::gui
