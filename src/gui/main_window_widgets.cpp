// The main window's widgets and menus, built in steps: the target folder, the source row with
// the buttons that edit the job list, the job list and its hint, and the menu bar.
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/application.h"
#include "gui/hint.h"
#include "gui/main_window.h"
#include "gui/path_edit.h"
#include "gui/run_failures.h"
#include "gui/text.h"

namespace korvisto::gui {

// Builds the central area and hands it to the window. The helpers give every widget `central` or
// one of its group boxes as parent, so Qt deletes them along with it. Grid, empty_hint_ and
// failures_ are set as members by the time the layout takes them below, so the build calls have to
// stay above the addWidget calls.
void KorvistoMainForm::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  QGroupBox* folders = BuildFolderGroup(central);
  QGroupBox* sources = BuildSourceGroup(central);
  BuildJobGrid(central);
  BuildEmptyHint(central);
  // Where the user looks after a run: above the list that the failures are about.
  failures_ = new RunFailures(engine_, central);
  ConnectSlot(failures_, &RunFailures::showMessagesRequested, this,
              [this] { MeldungenbutClick(); });

  // The order from here on is the order on the screen from top to bottom; the order in which the
  // widgets were built has no say in it.
  layout->addWidget(folders);
  layout->addWidget(sources);
  layout->addWidget(empty_hint_);
  layout->addWidget(failures_);
  // The stretch of 1 against 0 for the others gives the list the height that is left over, so a
  // taller window shows more rows and not wider gaps.
  layout->addWidget(Grid, 1);
  setCentralWidget(central);
}

// Unlike the source row, whose fields only report a change, the target folder has no button that
// takes it over: each change of the path goes into jobs_ at once.
QGroupBox* KorvistoMainForm::BuildFolderGroup(QWidget* central) {
  auto* folders = new QGroupBox(tr("Folders"), central);
  auto* folders_layout = new QVBoxLayout(folders);
  auto* target_label = new QLabel(tr("&Target Folder:"), folders);
  Zielverzeichnis = new PathEdit(prompter_, folders);
  Zielverzeichnis->setObjectName(QStringLiteral("Zielverzeichnis"));
  // Label and field share one hint text. The bar splits it into a short title and the full
  // sentence.
  const QString target_hint = tr("Target Folder|The Folder, where the Backup is stored");
  SetHint(*target_label, target_hint);
  Zielverzeichnis->Describe(tr("Target Folder"), target_hint);
  // The line edit, not the PathEdit: screen readers name the widget that has the focus.
  target_label->setBuddy(Zielverzeichnis->lineEdit());
  folders_layout->addWidget(target_label);
  folders_layout->addWidget(Zielverzeichnis);
  // Before WatchMounts has run there is no mount_watch_, and the path is only stored. Nothing is
  // missed by that, since WatchMounts itself ends with a call of LookAtTarget, which reads the
  // folder from jobs_.
  connect(Zielverzeichnis, &PathEdit::pathChanged, this, [this](const QString& path) {
    jobs_.Zielverzeichnis = ToStd(path);
    // Noted, so that the drive of the new target is seen when it comes.
    if (mount_watch_ != nullptr) LookAtTarget();
  });
  return folders;
}

// Lays the row out as a grid of two columns: labels and fields in column 0, the buttons of
// BuildListButtons in column 1. The fields are not written to the job list here; they only call
// Wurde_geaendert when they change.
QGroupBox* KorvistoMainForm::BuildSourceGroup(QWidget* central) {
  auto* sources = new QGroupBox(tr("Source Files and Folders"), central);
  auto* grid_layout = new QGridLayout(sources);
  auto* source_label = new QLabel(tr("&Source Folder:"), sources);
  SetHint(*source_label, tr("Source Folder|The Folder from which the Files were copied"));
  Verzeichnis = new PathEdit(prompter_, sources);
  Verzeichnis->setObjectName(QStringLiteral("Verzeichnis"));
  Verzeichnis->Describe(tr("Source Folder"),
                        tr("Source folder|Folder from which the Files are backed up"));
  auto* filter_label = new QLabel(tr("Filtermask:"), sources);
  Filter = new QLineEdit(sources);
  Filter->setObjectName(QStringLiteral("Filter"));
  SetHint(*Filter,
          tr("Filterstring|Mask for the files which are copied. Separate multiple Masks for one "
             "folder with an semicolon (;)"));
  // With the buddy set, Alt+S moves the focus into the path's line edit. The filter label has no
  // such key, but its buddy still gives the field a name for screen readers.
  source_label->setBuddy(Verzeichnis->lineEdit());
  filter_label->setBuddy(Filter);
  Ausschliessen = new QCheckBox(tr("Exclude this Folder?"), sources);
  Ausschliessen->setObjectName(QStringLiteral("Ausschliessen"));
  SetHint(*Ausschliessen, tr("Exclude|Do not save this Folder"));

  grid_layout->addWidget(source_label, 0, 0);
  grid_layout->addWidget(Verzeichnis, 1, 0);
  grid_layout->addWidget(filter_label, 2, 0);
  grid_layout->addWidget(Filter, 3, 0);
  grid_layout->addWidget(Ausschliessen, 4, 0);
  // The button rows are fixed numbers in BuildListButtons that match the rows above, so a field
  // moved to another row needs its button moved as well.
  BuildListButtons(*sources, *grid_layout);
  // Only the fields grow with the window; the buttons keep their own width.
  grid_layout->setColumnStretch(0, 1);

  ConnectSlot(Verzeichnis, &PathEdit::pathChanged, this, [this] { Wurde_geaendert(); });
  ConnectSlot(Verzeichnis, &PathEdit::clicked, this, [this] { VerzeichnisClick(); });
  // textChanged also comes when code sets the text, so filling the field from the program reaches
  // Wurde_geaendert too, unless signals are blocked.
  ConnectSlot(Filter, &QLineEdit::textChanged, this, [this] { Wurde_geaendert(); });
  // clicked, unlike toggled, comes only from the user: a setChecked() in code does not call
  // Wurde_geaendert.
  ConnectSlot(Ausschliessen, &QCheckBox::clicked, this, [this] { Wurde_geaendert(); });
  return sources;
}

// The buttons become children of `sources`, which owns them; no member points to them, so other
// code can reach them only by object name.
void KorvistoMainForm::BuildListButtons(QGroupBox& sources, QGridLayout& grid_layout) {
  // fromTheme() takes the second icon when the desktop's theme has none of that name, as on
  // platforms without icon themes. The button so has a picture either way.
  auto* delbut = new QPushButton(
      QIcon::fromTheme(QStringLiteral("list-remove"), style()->standardIcon(QStyle::SP_TrashIcon)),
      tr("Delete"), &sources);
  auto* anfuegenbut = new QPushButton(
      QIcon::fromTheme(QStringLiteral("list-add"), style()->standardIcon(QStyle::SP_FileIcon)),
      tr("Append"), &sources);
  auto* aendernbut =
      new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit"),
                                       style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                      tr("Change"), &sources);
  delbut->setObjectName(QStringLiteral("Delbut"));
  anfuegenbut->setObjectName(QStringLiteral("Anfuegenbut"));
  aendernbut->setObjectName(QStringLiteral("Aendernbut"));
  SetHint(*delbut, tr("Delete|Deletes the marked line from the list"));
  SetHint(*anfuegenbut, tr("Append|Appends the Values in the Editfields at the end of the list"));
  SetHint(*aendernbut,
          tr("Change|Replaces the Values in the marked line with the Values in the Edit fields"));

  // Rows 0 and 2 hold labels, so the buttons stand in the field rows: Delete beside the path,
  // Append beside the filter mask, Change beside the check box.
  grid_layout.addWidget(delbut, 1, 1);
  grid_layout.addWidget(anfuegenbut, 3, 1);
  grid_layout.addWidget(aendernbut, 4, 1);
  ConnectSlot(delbut, &QPushButton::clicked, this, [this] { DelbutClick(); });
  ConnectSlot(anfuegenbut, &QPushButton::clicked, this, [this] { AnfuegenbutClick(); });
  ConnectSlot(aendernbut, &QPushButton::clicked, this, [this] { AendernbutClick(); });
}

// The list is for choosing only. Cells cannot be edited in place, and whole single rows are
// selected, so "the marked line" that Delete and Change speak of is at most one row.
void KorvistoMainForm::BuildJobGrid(QWidget* central) {
  Grid = new QTableWidget(central);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(JobList::kColumns);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setShowGrid(true);
  Grid->verticalHeader()->hide();
  Grid->setAccessibleName(tr("Folder- and Filterlist"));
  // Tab leaves the list, as it leaves every other control; the arrow keys move within it.
  Grid->setTabKeyNavigation(false);
  // FormCanResize shares the room out whenever the list or the grid's size changes.
  Grid->horizontalHeader()->setStretchLastSection(false);
  // The filter sits on the viewport and not on the table, because the viewport's size is the room
  // the columns really have, without the frame and the scroll bars.
  Grid->viewport()->installEventFilter(this);
  SetHint(*Grid,
          tr("Folder- and Filterlist|List which contains the Folders and the included Files (by "
             "Mask) which were backuped"));

  // Two signals for one handler: the selection signal covers the arrow keys and changes made by
  // code, the click signal covers a click on the row that is already selected. A click on another
  // row raises both, so GridClick must bear being called twice in a row.
  ConnectSlot(Grid, &QTableWidget::itemSelectionChanged, this, [this] { GridClick(); });
  ConnectSlot(Grid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
}

// The text names Ctrl+B, which BuildMenus gives to Backup; a change of that key has to be made
// here too.
void KorvistoMainForm::BuildEmptyHint(QWidget* central) {
  empty_hint_ = new QLabel(tr("No folders to back up yet. Choose the target folder, type a source "
                              "folder and click Append, then Backup (Ctrl+B)."),
                           central);
  empty_hint_->setObjectName(QStringLiteral("EmptyHint"));
  // Without wrapping, this long sentence would set the least width of the whole window.
  empty_hint_->setWordWrap(true);
}

// Used for the menu bar and for the tray menu. The window owns the action, and `name` must be
// unique in it, because BuildRunControls finds actions by their names. The action is returned so
// that the caller can add it to run_actions_ or style it.
QAction* KorvistoMainForm::AddAction(QMenu* menu, const QString& name, const QString& text,
                                     const QKeySequence& shortcut,
                                     void (KorvistoMainForm::*handler)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  // The tray's twins of the menu commands pass no key. Qt treats a key held by two enabled actions
  // of one window as ambiguous and triggers neither.
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    // The key works only while this window is active. That keeps Ctrl+S here, which saves the
    // configuration, apart from Ctrl+S in the messages window, which saves the messages.
    action->setShortcutContext(Qt::WindowShortcut);
    shortcuts_.push_back(shortcut);
  }
  ConnectSlot(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  menu->addAction(action);
  return action;
}

// Has to run before BuildRunControls, which looks up Ausfuehrenbut1, Restore1, Compare1 and
// CleanSweep1 by name and uses the results without a null check. Renaming one of them here means
// renaming it there.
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
  // The run commands go into run_actions_, the list that BuildTray fills with the tray's
  // counterparts. A new command that starts a run belongs in it as well, whether or not it gets a
  // toolbar button.
  run_actions_.push_back(AddAction(action, QStringLiteral("Ausfuehrenbut1"), tr("&Backup"),
                                   QKeySequence(Qt::CTRL | Qt::Key_B), &W::AusfuehrenbutClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Restore1"), tr("&Restore"),
                                   QKeySequence(Qt::CTRL | Qt::Key_R), &W::RestorebutClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Restoreselected1"),
                                   tr("Restore selected"), {}, &W::RestoreSelectedClick));
  // A line edit that has the focus claims Ctrl+C for copying text, so the key starts Compare only
  // when the focus is elsewhere, for instance in the list.
  run_actions_.push_back(AddAction(action, QStringLiteral("Compare1"), tr("&Compare"),
                                   QKeySequence(Qt::CTRL | Qt::Key_C), &W::CompareClick));
  run_actions_.push_back(AddAction(action, QStringLiteral("Verify1"), tr("Ver&ify"),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                   &W::VerifyClick));
  // Ctrl+L: the toolbar's Clean needs a key as the other run commands have.
  run_actions_.push_back(AddAction(action, QStringLiteral("CleanSweep1"), tr("Clean/&Sweep"),
                                   QKeySequence(Qt::CTRL | Qt::Key_L), &W::DeleteCleanClick));
  // Not a run of its own: the window stays open beside the runs, and its restores wait for them.
  AddAction(action, QStringLiteral("Versions1"), tr("&Versions…"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &W::VersionsClick);

  QMenu* options = menuBar()->addMenu(tr("&Options"));
  AddAction(options, QStringLiteral("Einstellungenbut1"), tr("&Settings"), {},
            &W::EinstellungenbutClick);
  // The doubled ampersand shows as one "&"; the single one makes R the menu key.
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

}  // namespace korvisto::gui
