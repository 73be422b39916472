#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>

#include "core/config/backup_date.h"
#include "core/config/config_schema.h"
#include "core/config/file_error.h"
#include "core/config/form_state.h"
#include "core/config/ini_document.h"
#include "core/config/job_list_file.h"
#include "gui/about_dialog.h"
#include "gui/application.h"
#include "gui/controls.h"
#include "gui/counted.h"
#include "gui/help_contexts.h"
#include "gui/help_window.h"
#include "gui/messages_window.h"
#include "gui/mount_watch.h"
#include "gui/path_edit.h"
#include "gui/prompter.h"
#include "gui/run_dialogs.h"
#include "gui/run_failures.h"
#include "gui/run_status_bar.h"
#include "gui/search_replace_dialog.h"
#include "gui/settings_dialog.h"
#include "gui/text.h"
#include "gui/versions_window.h"

namespace korvisto::gui {

std::pair<int, int> FitColumnWidths(int width, int widest_folder, int widest_filter) {
  const int a = widest_folder + 16;
  const int b = widest_filter + 16;
  if (a + b > width) return {width * a / (a + b), width * b / (a + b)};
  return {a, b};
}

KorvistoMainForm::KorvistoMainForm(const UserPaths& paths, Prompter& prompter, Locale locale,
                                   Notifier& notifier, SystemTray tray)
    : paths_(paths),
      prompter_(prompter),
      notifier_(notifier),
      tray_use_(tray),
      locale_(std::move(locale)) {
  engine_.BackupDateFile = paths_.ConfigFileName;
  setObjectName(QStringLiteral("KorvistoMainForm"));
  setWindowTitle(QStringLiteral("Korvisto"));
  setWindowIcon(
      QIcon::fromTheme(QStringLiteral("korvisto"), QIcon(QStringLiteral(":/korvisto.svg"))));
  resize(473, 540);
  BuildWidgets();
  BuildMenus();
  BuildTray();
  BuildRunControls();
  FitIntoScreen();
  qApp->installEventFilter(this);
  if (auto* application = dynamic_cast<KorvistoApplication*>(qApp)) {
    application->SetMainWindow(this);
  }
  FormCreate();
  CreateDialogs();
  LoadDefaultConfiguration();
  StartAutomaticMode();
  ApplySettings();
  RemindOfOldBackup();
  WatchMounts(QString::fromLatin1(kMountTable));
}

// The settings dialog's part in loading and saving job lists.
class SettingsSteps : public SettingsFormSteps {
 public:
  SettingsSteps(Einstellungenformular& dialog, std::string default_file,
                std::function<void()> loaded)
      : dialog_(dialog), default_file_(std::move(default_file)), loaded_(std::move(loaded)) {}
  void LoadFromDefaultFile() override {
    dialog_.LoadFrom(default_file_);
    loaded_();
  }
  void SaveToDefaultFile() override { dialog_.SaveTo(default_file_); }

 private:
  Einstellungenformular& dialog_;
  std::string default_file_;
  std::function<void()> loaded_;
};

void KorvistoMainForm::FitIntoScreen() {
  const QScreen* shown_on = screen();
  if (shown_on == nullptr) return;
  // The frame is the desktop's and unknown before the window shows: room is left for a title
  // bar of the style's height.
  FitInto(shown_on->availableGeometry().adjusted(0, 0, 0,
                                                 -style()->pixelMetric(QStyle::PM_TitleBarHeight)));
}

void KorvistoMainForm::FitInto(const QRect& room) {
  if (minimumSizeHint().height() > room.height() &&
      qobject_cast<QScrollArea*>(centralWidget()) == nullptr) {
    // The form scrolls rather than making the window taller than the screen; only then, since a
    // scrolled form gives its word-wrapped texts less room.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("FormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form's fields take the focus, and the area scrolls to each one that gets it: the area
    // itself would be a stop on the Tab chain without a name.
    scroll->setFocusPolicy(Qt::NoFocus);
    QWidget* form = takeCentralWidget();
    scroll->setWidget(form);
    form->show();  // taking it out of the window hid it
    setCentralWidget(scroll);
    // The window's minimum is the form's until its layout counts again.
    layout()->activate();
  }
  resize(size().boundedTo(room.size()));
}

void KorvistoMainForm::CreateDialogs() {
  restore_form_ = new RestoreForm(prompter_, this);
  clean_form_ = new BereinigenForm(this);
  search_replace_ = new SuchenErsetzenForm(this);
  settings_dialog_ = new Einstellungenformular(prompter_, paths_.ConfigFileName, locale_, this);
  connect(settings_dialog_, &Einstellungenformular::stored, this, &KorvistoMainForm::ApplySettings);
  settings_steps_ = std::make_unique<SettingsSteps>(*settings_dialog_, paths_.ConfigFileName,
                                                    [this] { ApplySettings(); });
  messages_ = new Meldungsformular(prompter_, paths_.AppDataFolder, paths_.DocumentsFolder, this);
  selective_form_ = new SelectiveRestoreForm(
      prompter_, [this] { return jobs_.Zielverzeichnis; }, [this] { return engine_.IgnorePrefix; },
      paths_.ConfigFileName, locale_, this);
  versions_ = new VersionsWindow(
      prompter_, engine_, jobs_,
      [this](QWidget* asker, const SelectiveRestoreChoice& choice) {
        return RestoreFromVersionsWindow(asker, choice);
      },
      this);
  help_ = std::make_unique<HelpWindow>();
  connect(restore_form_, &RestoreForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(clean_form_, &BereinigenForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(settings_dialog_, &Einstellungenformular::helpRequested, this,
          &KorvistoMainForm::ShowHelp);
  connect(messages_, &Meldungsformular::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(selective_form_, &SelectiveRestoreForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(versions_, &VersionsWindow::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(search_replace_, &SuchenErsetzenForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
}

void KorvistoMainForm::ShowHelp(int context) { help_->ShowContext(context); }

void KorvistoMainForm::HelpbutClick() { ShowHelp(help::kMainWindow); }

void KorvistoMainForm::InfoClick() {
  // A new dialog each time; it frees itself when it closes.
  const AboutSettings settings = AboutSettings::FromConfig(paths_.ConfigFileName);
  auto* info = new Tinfodialog(prompter_, settings, this);
  info->Zipname = QStringLiteral("korvisto-en.zip");
  info->Mailadresse = settings.mail;
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), info);
  connect(f1, &QShortcut::activated, this, [this] { ShowHelp(help::kInfo); });
  info->show();
}

void KorvistoMainForm::ApplySettings() {
  settings_ = settings_dialog_->Values();
  engine_.IgnorePrefix = settings_dialog_->IgnorePrefix();
}

KorvistoMainForm::~KorvistoMainForm() {
  notifier_.SetFallback({});
  qApp->removeEventFilter(this);
}

void KorvistoMainForm::FormCreate() {
  editor_.Reihe = -1;
  TidyJobList(jobs_);
  Datum = kNoBackupYet;
}

void KorvistoMainForm::LoadDefaultConfiguration() {
  FormStateRepair repair = FormStateRepair::kNone;
  try {
    // Before the job list is read: a file that was not written completely gives way to its
    // backup copy, and the jobs read are the restored ones.
    repair = RepairFormStateFile(paths_.ConfigFileName);
    // The job list alone: the settings dialog's values follow below, the dialogs' own.
    LoadJobList(jobs_, paths_.ConfigFileName, nullptr);
    Datum = ReadBackupDate(paths_.ConfigFileName, locale_).value_or(kNoBackupYet);
    status_bar_->ShowLastBackup(
        ReadBackupMoment(paths_.ConfigFileName, locale_).value_or(kNoBackupYet));
    settings_dialog_->LoadFrom(paths_.ConfigFileName);
    selective_form_->LoadFrom(paths_.ConfigFileName);
  } catch (const std::exception& error) {
    // All of it comes from the one file: nothing of a file that failed once is taken.
    jobs_ = JobList();
    Datum = kNoBackupYet;
    status_bar_->ShowLastBackup(kNoBackupYet);
    prompter_.ShowError(this, tr("The default configuration cannot be read: %1\nKorvisto starts "
                                 "with an empty job list.")
                                  .arg(QString::fromLocal8Bit(error.what())));
  }
  ShowJobList();
  Zielverzeichnis->setPath(FromStd(jobs_.Zielverzeichnis));
  if (repair != FormStateRepair::kNone) {
    prompter_.ShowInformation(this, RestoredConfigurationText(repair), help::kMainWindow);
  }
}

QString KorvistoMainForm::RestoredConfigurationText(FormStateRepair repair) const {
  const QString file = FromStd(paths_.ConfigFileName);
  const QString what =
      repair == FormStateRepair::kDamagedRestored
          ? tr("The default configuration %1 was damaged: it had not been written completely.")
                .arg(file)
          : tr("The default configuration %1 was missing.").arg(file);
  const int folders = jobs_.RowCount() - 1;
  const QString target = jobs_.Zielverzeichnis.empty()
                             ? tr("no target folder")
                             : tr("the target folder %1").arg(FromStd(jobs_.Zielverzeichnis));
  return what + QLatin1Char('\n') +
         tr("Korvisto has restored it from its backup copy %1: %2 and %3, with the settings.")
             .arg(FromStd(FormStateBackupPath(paths_.ConfigFileName)),
                  Counted(folders, tr("%1 source folder"), tr("%1 source folders")), target);
}

void KorvistoMainForm::FormCanResize() {
  const QFontMetrics metrics(Grid->font());
  int widest[2] = {0, 0};
  for (int row = 0; row < jobs_.RowCount(); ++row) {
    for (int column = 0; column < 2; ++column) {
      widest[column] =
          std::max(widest[column], metrics.horizontalAdvance(FromStd(jobs_.Cell(column, row))));
    }
  }
  // "Exclude" holds Yes or No: as wide as its title needs. The other two share what the grid
  // shows beside it, so that no part of a row lies outside: the filter column as wide as its
  // widest text, the folder column the rest, both shrunk in proportion when that is not enough.
  const QAbstractItemView& view = *Grid;  // QTableView hides the cells' size hint
  const int exclude =
      std::max(Grid->horizontalHeader()->sectionSizeHint(2), view.sizeHintForColumn(2));
  const int room = std::max(0, Grid->viewport()->width() - exclude);
  auto [folder, filter] = FitColumnWidths(room, widest[0], widest[1]);
  folder = std::max(folder, room - filter);
  Grid->setColumnWidth(0, folder);
  Grid->setColumnWidth(1, filter);
  Grid->setColumnWidth(2, exclude);
}

void KorvistoMainForm::RequestClose() {
  if (running_) {
    close_requested_ = true;
  } else {
    close();
  }
}

void KorvistoMainForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run stops at its next check; the window closes once it has returned.
    engine_.AbortRun = true;
    close_requested_ = true;
    event->ignore();
    return;
  }
  // The window closes also when the question or the saving fails: the program must end.
  RunSlot([this] { FormClose(); });
  event->accept();
  if (tray_ != nullptr) tray_->hide();
  help_->close();
  emit closed();
}

void KorvistoMainForm::FormClose() {
  IniDocument config;
  try {
    config = IniDocument::Load(paths_.ConfigFileName);
  } catch (const FileError&) {
    // Reported at the start; saving a new default configuration over it would fail, or replace
    // what the user may still want to mend.
    return;
  }
  if (config.ReadInteger(schema::verzeichnisse::kSection, schema::verzeichnisse::kAnzahl, 0) != 0) {
    return;
  }
  if (prompter_.AskYesNo(this,
                         tr("No Default Configuration exists\nShould the actual Settings saved as "
                            "Defaults?"),
                         help::kNoDefaultConfiguration)) {
    SaveJobList(jobs_, paths_.ConfigFileName, settings_steps_.get());
  }
}

bool KorvistoMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Edit fields claim keys such as Ctrl+C for themselves; the menu's shortcuts act anywhere
  // in the window.
  if (watched == Grid->viewport() && event->type() == QEvent::Resize) FormCanResize();
  if (watched == Grid && event->type() == QEvent::FocusIn && !Grid->currentIndex().isValid() &&
      Grid->rowCount() > 0) {
    // The focus frame shows on the current row: without one, the list's focus is not seen.
    Grid->selectionModel()->setCurrentIndex(Grid->model()->index(0, 0),
                                            QItemSelectionModel::NoUpdate);
  }
  if (event->type() == QEvent::KeyPress) {
    // Ctrl+Tab leaves a control that takes Tab for itself, as in the desktop's other programs.
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & Qt::ControlModifier) && widget != nullptr &&
        widget->window() == this) {
      const bool backwards =
          key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      focusNextPrevChild(!backwards);
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this) {
      const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
      if (std::find(shortcuts_.begin(), shortcuts_.end(), pressed) != shortcuts_.end()) {
        event->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void KorvistoMainForm::RunCommand(RunKind kind, const std::function<CommandOutcome()>& command) {
  if (running_) return;
  const QString before = caption_;
  running_ = true;
  last_command_ = kind;
  failures_->CommandStarted();
  SetCommandsEnabled(false);
  // Also when the command throws: the error report follows, and the program goes on.
  struct Done {
    KorvistoMainForm& window;
    ~Done() {
      window.running_ = false;
      window.SetCommandsEnabled(true);
      window.status_bar_->CommandEnded();
      window.failures_->CommandEnded();
      window.MarkMissingFolders();
      if (window.close_requested_) {
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
      }
    }
  } done{*this};
  CaptionOutcome(command(), before);
}

void KorvistoMainForm::CaptionOutcome(CommandOutcome outcome, const QString& before) {
  switch (outcome) {
    case CommandOutcome::kRefused:
    case CommandOutcome::kDeclined:
      // Nothing was done: "Search for Files for Restore" would tell of a search long over.
      SetCaption(before);
      return;
    case CommandOutcome::kAborted:
      // The last caption was the run's place at the moment of the stop.
      if (const std::optional<RunOutcome>& last = status_bar_->progress().last()) {
        SetCaption(StoppedCaption(*last));
      }
      return;
    default:
      return;
  }
}

void KorvistoMainForm::SetCommandsEnabled(bool enabled) {
  stop_->setEnabled(!enabled);
  for (QAction* run : run_actions_) {
    run->setEnabled(enabled && run->property("available").toBool());
  }
}

}  // namespace korvisto::gui
