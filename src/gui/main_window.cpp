#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/config/backup_date.h"
#include "core/config/config_schema.h"
#include "core/config/ini_document.h"
#include "core/config/job_list_file.h"
#include "core/platform/file_error.h"
#include "gui/about_dialog.h"
#include "gui/application.h"
#include "gui/controls.h"
#include "gui/help_contexts.h"
#include "gui/help_window.h"
#include "gui/hint.h"
#include "gui/messages_window.h"
#include "gui/mount_watch.h"
#include "gui/path_edit.h"
#include "gui/prompter.h"
#include "gui/run_dialogs.h"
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
  status_bar_->ShowLastBackup(Datum);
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
  restore_form_ = new RestoreForm(this);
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
  versions_ = new VersionsWindow(prompter_, engine_, jobs_, this);
  help_ = std::make_unique<HelpWindow>();
  connect(restore_form_, &RestoreForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(clean_form_, &BereinigenForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(settings_dialog_, &Einstellungenformular::helpRequested, this,
          &KorvistoMainForm::ShowHelp);
  connect(messages_, &Meldungsformular::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(selective_form_, &SelectiveRestoreForm::helpRequested, this, &KorvistoMainForm::ShowHelp);
  connect(versions_, &VersionsWindow::helpRequested, this, &KorvistoMainForm::ShowHelp);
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

void KorvistoMainForm::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);

  auto* folders = new QGroupBox(tr("Folders"), central);
  auto* folders_layout = new QVBoxLayout(folders);
  auto* target_label = new QLabel(tr("Target Folder:"), folders);
  Zielverzeichnis = new PathEdit(prompter_, folders);
  Zielverzeichnis->setObjectName(QStringLiteral("Zielverzeichnis"));
  const QString target_hint =
      HintToolTip(tr("Target Folder|The Folder, where the Backup is stored"));
  target_label->setToolTip(target_hint);
  Zielverzeichnis->setToolTip(target_hint);
  // The line edit, not the PathEdit: screen readers name the widget that has the focus.
  target_label->setBuddy(Zielverzeichnis->lineEdit());
  folders_layout->addWidget(target_label);
  folders_layout->addWidget(Zielverzeichnis);
  connect(Zielverzeichnis, &PathEdit::pathChanged, this, [this](const QString& path) {
    jobs_.Zielverzeichnis = ToStd(path);
    // Noted, so that the drive of the new target is seen when it comes.
    if (mount_watch_ != nullptr) LookAtTarget();
  });

  auto* sources = new QGroupBox(tr("Source Files and Folders"), central);
  auto* grid_layout = new QGridLayout(sources);
  auto* source_label = new QLabel(tr("Source Folder:"), sources);
  source_label->setToolTip(
      HintToolTip(tr("Source Folder|The Folder from which the Files were copied")));
  Verzeichnis = new PathEdit(prompter_, sources);
  Verzeichnis->setObjectName(QStringLiteral("Verzeichnis"));
  Verzeichnis->setToolTip(
      HintToolTip(tr("Source folder|Folder from which the Files are backed up")));
  auto* filter_label = new QLabel(tr("Filtermask:"), sources);
  Filter = new QLineEdit(sources);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->setToolTip(HintToolTip(
      tr("Filterstring|Mask for the files which are copied. Separate multiple Masks for one "
         "folder with an semicolon (;)")));
  source_label->setBuddy(Verzeichnis->lineEdit());
  filter_label->setBuddy(Filter);
  Ausschliessen = new QCheckBox(tr("Exclude this Folder?"), sources);
  Ausschliessen->setObjectName(QStringLiteral("Ausschliessen"));
  Ausschliessen->setToolTip(HintToolTip(tr("Exclude|Do not save this Folder")));

  auto* delbut = new QPushButton(
      QIcon::fromTheme(QStringLiteral("list-remove"), style()->standardIcon(QStyle::SP_TrashIcon)),
      tr("Delete"), sources);
  auto* anfuegenbut = new QPushButton(
      QIcon::fromTheme(QStringLiteral("list-add"), style()->standardIcon(QStyle::SP_FileIcon)),
      tr("Append"), sources);
  auto* aendernbut =
      new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit"),
                                       style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                      tr("Change"), sources);
  delbut->setObjectName(QStringLiteral("Delbut"));
  anfuegenbut->setObjectName(QStringLiteral("Anfuegenbut"));
  aendernbut->setObjectName(QStringLiteral("Aendernbut"));
  delbut->setToolTip(HintToolTip(tr("Delete|Deletes the marked line from the list")));
  anfuegenbut->setToolTip(
      HintToolTip(tr("Append|Appends the Values in the Editfields at the end of the list")));
  aendernbut->setToolTip(HintToolTip(
      tr("Change|Replaces the Values in the marked line with the Values in the Edit fields")));

  grid_layout->addWidget(source_label, 0, 0);
  grid_layout->addWidget(Verzeichnis, 1, 0);
  grid_layout->addWidget(filter_label, 2, 0);
  grid_layout->addWidget(Filter, 3, 0);
  grid_layout->addWidget(Ausschliessen, 4, 0);
  grid_layout->addWidget(delbut, 1, 1);
  grid_layout->addWidget(anfuegenbut, 3, 1);
  grid_layout->addWidget(aendernbut, 4, 1);
  grid_layout->setColumnStretch(0, 1);

  Grid = new QTableWidget(central);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(JobList::kColumns);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setShowGrid(true);
  Grid->verticalHeader()->hide();
  // FormCanResize shares the room out whenever the list or the grid's size changes.
  Grid->horizontalHeader()->setStretchLastSection(false);
  Grid->viewport()->installEventFilter(this);
  Grid->setToolTip(HintToolTip(
      tr("Folder- and Filterlist|List which contains the Folders and the included Files (by "
         "Mask) which were backuped")));

  empty_hint_ = new QLabel(tr("No folders to back up yet. Choose the target folder, type a source "
                              "folder and click Append, then Backup (Ctrl+B)."),
                           central);
  empty_hint_->setObjectName(QStringLiteral("EmptyHint"));
  empty_hint_->setWordWrap(true);

  layout->addWidget(folders);
  layout->addWidget(sources);
  layout->addWidget(empty_hint_);
  layout->addWidget(Grid, 1);
  setCentralWidget(central);

  ConnectSlot(Verzeichnis, &PathEdit::pathChanged, this, [this] { Wurde_geaendert(); });
  ConnectSlot(Verzeichnis, &PathEdit::clicked, this, [this] { VerzeichnisClick(); });
  ConnectSlot(Filter, &QLineEdit::textChanged, this, [this] { Wurde_geaendert(); });
  ConnectSlot(Ausschliessen, &QCheckBox::clicked, this, [this] { Wurde_geaendert(); });
  ConnectSlot(delbut, &QPushButton::clicked, this, [this] { DelbutClick(); });
  ConnectSlot(anfuegenbut, &QPushButton::clicked, this, [this] { AnfuegenbutClick(); });
  ConnectSlot(aendernbut, &QPushButton::clicked, this, [this] { AendernbutClick(); });
  ConnectSlot(Grid, &QTableWidget::itemSelectionChanged, this, [this] { GridClick(); });
  ConnectSlot(Grid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
}

QAction* KorvistoMainForm::AddAction(QMenu* menu, const QString& name, const QString& text,
                                     const QKeySequence& shortcut,
                                     void (KorvistoMainForm::*handler)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    shortcuts_.push_back(shortcut);
  }
  ConnectSlot(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  menu->addAction(action);
  return action;
}

void KorvistoMainForm::BuildMenus() {
  using W = KorvistoMainForm;
  QMenu* file = menuBar()->addMenu(tr("&File"));
  AddAction(file, QStringLiteral("Defaultconfig1"), tr("Save &Default Configuration"),
            QKeySequence(Qt::CTRL | Qt::Key_D), &W::Defaultconfig);
  AddAction(file, QStringLiteral("Savebutton1"), tr("&Save Configuration"),
            QKeySequence(Qt::CTRL | Qt::Key_S), &W::SavebuttonClick);
  AddAction(file, QStringLiteral("Ladenbut1"), tr("&Open Configuration"),
            QKeySequence(Qt::CTRL | Qt::Key_O), &W::LadenbutClick);
  AddAction(file, QStringLiteral("MinimizApp1"), tr("&Minimize"),
            QKeySequence(Qt::CTRL | Qt::Key_F4), &W::MinimizAppClick);
  AddAction(file, QStringLiteral("Beendenbut1"), tr("&Close"), QKeySequence(Qt::ALT | Qt::Key_F4),
            &W::BeendenbutClick);

  QMenu* action = menuBar()->addMenu(tr("&Action"));
  run_actions_.push_back(AddAction(action, QStringLiteral("Ausfuehrenbut1"), tr("&Backup"),
                                   QKeySequence(Qt::CTRL | Qt::Key_B), &W::AusfuehrenbutClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Restore1"), tr("&Restore"),
                                   QKeySequence(Qt::CTRL | Qt::Key_R), &W::RestorebutClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Restoreselected1"),
                                   tr("Restore selected"), {}, &W::RestoreSelectedClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Compare1"), tr("&Compare"),
                                   QKeySequence(Qt::CTRL | Qt::Key_C), &W::CompareClick));
  // Ctrl+L: the toolbar's Clean needs a key as the other run commands have.
  run_actions_.push_back(AddAction(action, QStringLiteral("CleanSweep1"), tr("Clean/&Sweep"),
                                   QKeySequence(Qt::CTRL | Qt::Key_L), &W::DeleteCleanClick));
  // Not a run of its own: the window stays open beside the runs, and its restores wait for them.
  AddAction(action, QStringLiteral("Versions1"), tr("&Versions…"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &W::VersionsClick);

  QMenu* options = menuBar()->addMenu(tr("&Options"));
  AddAction(options, QStringLiteral("Einstellungenbut1"), tr("&Settings"), {},
            &W::EinstellungenbutClick);
  AddAction(options, QStringLiteral("SearchReplace1"), tr("Search && &Replace"),
            QKeySequence(Qt::CTRL | Qt::Key_H), &W::SearchReplaceClick);
  AddAction(options, QStringLiteral("Meldungenbut1"), tr("Show &Messages"),
            QKeySequence(Qt::CTRL | Qt::Key_M), &W::MeldungenbutClick);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  AddAction(help, QStringLiteral("Helpbut1"), tr("&Help"), QKeySequence(Qt::Key_F1),
            &W::HelpbutClick);
  AddAction(help, QStringLiteral("Info1"), tr("&Info"), QKeySequence(Qt::CTRL | Qt::Key_I),
            &W::InfoClick);
}

void KorvistoMainForm::FormCreate() {
  editor_.Reihe = -1;
  TidyJobList(jobs_);
  Datum = kNoBackupYet;
}

void KorvistoMainForm::LoadDefaultConfiguration() {
  try {
    // The job list alone: the settings dialog's values follow below, the dialogs' own.
    LoadJobList(jobs_, paths_.ConfigFileName, nullptr);
    Datum = ReadBackupDate(paths_.ConfigFileName, locale_).value_or(kNoBackupYet);
    settings_dialog_->LoadFrom(paths_.ConfigFileName);
    selective_form_->LoadFrom(paths_.ConfigFileName);
  } catch (const std::exception& error) {
    // All of it comes from the one file: nothing of a file that failed once is taken.
    jobs_ = JobList();
    Datum = kNoBackupYet;
    prompter_.ShowError(this, tr("The default configuration cannot be read: %1\nKorvisto starts "
                                 "with an empty job list.")
                                  .arg(QString::fromLocal8Bit(error.what())));
  }
  ShowJobList();
  Zielverzeichnis->setPath(FromStd(jobs_.Zielverzeichnis));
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

void KorvistoMainForm::RunCommand(RunKind kind, const std::function<void()>& command) {
  if (running_) return;
  running_ = true;
  last_command_ = kind;
  SetCommandsEnabled(false);
  // Also when the command throws: the error report follows, and the program goes on.
  struct Done {
    KorvistoMainForm& window;
    ~Done() {
      window.running_ = false;
      window.SetCommandsEnabled(true);
      window.status_bar_->CommandEnded();
      if (window.close_requested_) {
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
      }
    }
  } done{*this};
  command();
}

void KorvistoMainForm::SetCommandsEnabled(bool enabled) {
  stop_->setEnabled(!enabled);
  for (QAction* run : run_actions_) {
    run->setEnabled(enabled && run->property("available").toBool());
  }
}

}  // namespace korvisto::gui
