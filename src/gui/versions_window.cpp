/*
 * Lists what is kept of one path, now or at a past moment, and opens or restores the chosen entry.
 * List is the hub: the path field, the moment chooser and a version's restore lead to it, and it
 * drops the old results, works out the places in the backup and fills either the versions' list or
 * the state's tree. A row of Liste and an element of versions_ belong together by index alone, so
 * both are cleared and filled in step. UpdateButtons then fits the shared buttons to the mode and
 * the selection.
 */
#include "gui/versions_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/base/path_utils.h"
#include "core/config/job_list.h"
#include "core/config/version_keeping.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/runs/commands.h"
#include "core/runs/versions.h"
#include "gui/application.h"
#include "gui/help_contexts.h"
#include "gui/moment_chooser.h"
#include "gui/past_state_tree.h"
#include "gui/prompter.h"
#include "gui/shown_dates.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

// The values are column indexes and must keep the order of the header labels in BuildViews;
// kColumns, the last, is their count.
enum Column { kRun, kFile, kSize, kModified, kMirror, kColumns };

QString MirrorText(MirrorCopy mirror) {
  switch (mirror) {
    case MirrorCopy::kSame:
      return QObject::tr("same");
    case MirrorCopy::kDiffers:
      return QObject::tr("differs");
    case MirrorCopy::kMissing:
      return QObject::tr("none");
  }
  return {};
}

// One text serves screen readers and the tooltip, so the two cannot drift apart when UpdateButtons
// rewords a button.
void Describe(QPushButton& button, const QString& accessible) {
  button.setAccessibleName(accessible);
  button.setToolTip(accessible);
}

QPushButton* AddButton(QDialog& window, QHBoxLayout& row, const char* name, const QString& text,
                       const QString& accessible, const std::function<void()>& handler) {
  auto* button = new QPushButton(text, &window);
  button->setObjectName(QString::fromLatin1(name));
  Describe(*button, accessible);
  // A push button in a QDialog is auto-default unless told otherwise, and Enter in the path field
  // would then press one besides listing.
  button->setAutoDefault(false);
  ConnectSlot(button, &QPushButton::clicked, &window, handler);
  row.addWidget(button);
  return button;
}

}  // namespace

VersionsWindow::VersionsWindow(Prompter& prompter, Engine& engine, const JobList& jobs,
                               StateRestorer restore_state, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      engine_(engine),
      jobs_(jobs),
      restore_state_(std::move(restore_state)) {
  setObjectName(QStringLiteral("VersionsWindow"));
  setWindowTitle(tr("Versions"));
  setModal(false);
  resize(760, 420);
  // fromLocalFile keeps characters such as # and ? as part of the path, where parsing the path as
  // a URL would end it there.
  open_file = [](const std::string& path) {
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
  };
  BuildWidgets();
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { emit helpRequested(help::kVersions); });
}

// Defined here, where QTemporaryDir is a complete type: the header only declares it, and the
// unique_ptr needs its destructor.
VersionsWindow::~VersionsWindow() = default;

void VersionsWindow::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  BuildPathRow(*layout);
  BuildMomentRow(*layout);
  BuildViews(*layout);
  BuildStatus(*layout);
  BuildButtons(*layout);
  // Comes last, as it reads the chooser and the list and sets the buttons. The selection signals
  // connected in BuildViews lead to it as well, so no item may be chosen before the buttons exist.
  UpdateButtons();
}

void VersionsWindow::BuildPathRow(QVBoxLayout& layout) {
  auto* path_row = new QHBoxLayout;
  auto* label = new QLabel(tr("&File or folder:"), this);
  Pfad = new QLineEdit(this);
  Pfad->setObjectName(QStringLiteral("Pfad"));
  Pfad->setAccessibleName(tr("File or folder whose versions are listed"));
  // Lets the label's mnemonic, Alt+F in English, move the focus to the field.
  label->setBuddy(Pfad);
  browse_ = new QToolButton(this);
  browse_->setObjectName(QStringLiteral("Browse"));
  browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  browse_->setToolTip(tr("Choose a file"));
  browse_->setAccessibleName(tr("Choose a file"));
  path_row->addWidget(label);
  path_row->addWidget(Pfad, 1);
  path_row->addWidget(browse_);
  layout.addLayout(path_row);
  ConnectSlot(Pfad, &QLineEdit::returnPressed, this, [this] { List(); });
  ConnectSlot(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

void VersionsWindow::BuildMomentRow(QVBoxLayout& layout) {
  moment_ = new MomentChooser(this);
  layout.addWidget(moment_);
  // A newly chosen moment lists again, which is also what switches between the versions' list and
  // the past state.
  ConnectSlot(moment_, &MomentChooser::chosen, this, [this] { List(); });
}

void VersionsWindow::BuildViews(QVBoxLayout& layout) {
  views_ = new QStackedWidget(this);
  Liste = new QTreeWidget(this);
  Liste->setObjectName(QStringLiteral("Liste"));
  Liste->setAccessibleName(tr("Kept versions"));
  Liste->setRootIsDecorated(false);
  Liste->setAllColumnsShowFocus(true);
  Liste->setColumnCount(kColumns);
  Liste->setHeaderLabels(
      {tr("Kept by run"), tr("File"), tr("Size"), tr("Modified"), tr("Mirror's copy")});
  Liste->header()->setSectionResizeMode(kFile, QHeaderView::Stretch);
  // Otherwise the last column would take part of the spare width that is meant for the file names.
  Liste->header()->setStretchLastSection(false);
  views_->addWidget(Liste);
  connect(Liste, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  ConnectSlot(Liste, &QTreeWidget::itemActivated, this, [this] { OpenClick(); });

  state_tree_ = new QTreeWidget(this);
  state_tree_->setObjectName(QStringLiteral("State"));
  state_tree_->setAccessibleName(tr("Files as they were then"));
  SetUpPastStateTree(*state_tree_);
  views_->addWidget(state_tree_);
  connect(state_tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  // A folder's double click opens or closes it, as in every tree; a file's, or Enter, opens it.
  ConnectSlot(state_tree_, &QTreeWidget::itemActivated, this, [this] { OpenClick(); });

  no_state_ = new QLabel(this);
  no_state_->setObjectName(QStringLiteral("NoState"));
  no_state_->setAlignment(Qt::AlignCenter);
  no_state_->setWordWrap(true);
  no_state_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // ShowFor gives the focus to whichever view is current; with this policy the label can also be
  // reached by Tab or a click, and its text selected with the keyboard.
  no_state_->setFocusPolicy(Qt::StrongFocus);
  no_state_->setFrameShape(QFrame::StyledPanel);
  views_->addWidget(no_state_);
  layout.addWidget(views_, 1);
}

void VersionsWindow::BuildStatus(QVBoxLayout& layout) {
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("Status"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout.addWidget(status_);
}

void VersionsWindow::BuildButtons(QVBoxLayout& layout) {
  auto* buttons = new QHBoxLayout;
  open_ = AddButton(*this, *buttons, "Openbut", tr("&Open"),
                    tr("Open a read-only copy of the version"), [this] { OpenClick(); });
  restore_ = AddButton(*this, *buttons, "Restorebut", tr("&Restore"),
                       tr("Restore the version to its place"), [this] { RestoreClick(); });
  restore_to_ =
      AddButton(*this, *buttons, "RestoreTobut", tr("Restore &to…"),
                tr("Restore the version into another folder"), [this] { RestoreToClick(); });
  buttons->addStretch();
  // Help and Close apply in both modes and with nothing chosen, so their pointers are not kept for
  // UpdateButtons.
  AddButton(*this, *buttons, "Helpbut", tr("&Help"), tr("Help on this window"),
            [this] { emit helpRequested(help::kVersions); });
  AddButton(*this, *buttons, "Closebut", tr("&Close"), tr("Close this window"),
            [this] { close(); });
  layout.addLayout(buttons);
}

void VersionsWindow::ShowFor(const QString& path) {
  if (!path.isEmpty()) Pfad->setText(path);
  show();
  raise();
  activateWindow();
  List();
  // The focus is set after List, which decides which of the views is current.
  views_->currentWidget()->setFocus();
}

void VersionsWindow::Browse() {
  // The dialog starts in the field's folder, or in the parent of anything else: "/data/a.txt"
  // starts it in "/data".
  const QString folder =
      QFileInfo(Pfad->text()).isDir() ? Pfad->text() : QFileInfo(Pfad->text()).path();
  const std::optional<QString> file =
      prompter_.OpenFileName(this, tr("Versions of"), folder, tr("All Files (*)"), {});
  // A cancelled dialog leaves the field and the list as they were.
  if (!file) return;
  Pfad->setText(*file);
  List();
}

void VersionsWindow::List() {
  // The old results go first, so that a path refused below leaves no rows of the path before it.
  versions_.clear();
  state_.reset();
  Liste->clear();
  state_tree_->clear();
  const std::string versions_folder =
      VersionsFolderPath(engine_.settings().Versionen, HomeFolder());
  // "~/" stands for the home folder, as in job rows.
  const std::string typed = Trim(ToStd(Pfad->text()));
  // A text that JobFolderPath does not resolve goes on as typed and still has to pass the test for
  // a leading slash.
  const std::string source = JobFolderPath(typed, HomeFolder()).value_or(typed);
  // The chain below stops at the first reason against listing and puts it into the status line.
  // The places are assigned inside its last condition, so they are set just when no reason was
  // found, and the status is then left to the listing.
  std::optional<VersionPlaces> places;
  if (versions_folder.empty()) {
    status_->setText(
        tr("Versions are off: choose a folder for them in Settings (\"Keep replaced "
           "and deleted files in\")."));
  } else if (TargetFolderBlank(jobs_)) {
    status_->setText(FromStd(kNoTargetFolderText));
  } else if (!StartsWith(source, "/")) {
    status_->setText(tr("Give the full path of a file or folder that is backed up."));
  } else if (!(places = VersionPlacesOf(versions_folder, jobs_.Zielverzeichnis,
                                        engine_.IgnorePrefix, source))) {
    status_->setText(tr("No place in the backup stands for %1.").arg(ShownPath(source)));
  }
  std::vector<RunFolder> runs;
  if (!versions_folder.empty()) {
    // A versions folder that cannot be read offers no run: the state at a moment says why.
    if (Result<std::vector<RunFolder>> listed = ListRunFolders(versions_folder); listed.ok()) {
      runs = std::move(*listed);
    }
  }
  // The chooser gets the runs even when the path was refused, so a moment can be chosen before the
  // path is put right.
  moment_->SetRuns(runs, engine_.locale());
  if (const std::optional<TDateTime> moment = moment_->moment()) {
    ListState(places, *moment);
  } else {
    ListVersions(places);
  }
  // Called even if no selection changed, as the mode may have, and with it the buttons' texts and
  // visibility.
  UpdateButtons();
}

// Without places versions_ is still empty from List, so the loop does not run and `places` is not
// dereferenced; the status line keeps the reason that List wrote.
void VersionsWindow::ListVersions(const std::optional<VersionPlaces>& places) {
  views_->setCurrentWidget(Liste);
  if (places) versions_ = ListKeptVersions(*places);
  const QLocale locale;
  for (const KeptVersion& version : versions_) {
    auto* item = new QTreeWidgetItem(Liste);
    item->setText(kRun, RunStartText(version.stamp, engine_.locale()));
    // Relies on each version's source beginning with the listed one. For "/data" the version
    // "/data/b/c.txt" leaves "/b/c.txt", shown as "b/c.txt"; for a listed file nothing is left,
    // and its name is shown.
    const std::string below = version.source.substr(places->source.size());
    item->setText(kFile,
                  ShownPath(below.empty() ? ExtractFileName(version.source) : below.substr(1)));
    item->setText(kSize, locale.formattedDataSize(version.size));
    item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kModified,
                  FromStd(DateTimeToStr(version.modified, WithFourDigitYears(engine_.locale()))));
    item->setText(kMirror, MirrorText(version.mirror));
  }
  // Done after the rows are in, so that the widths fit their contents; the file column stretches
  // instead.
  for (int column = 0; column < kColumns; ++column) {
    if (column != kFile) Liste->resizeColumnToContents(column);
  }
  if (places) {
    // The texts for none and one hold the path as %1. The third is given its number here, so that
    // 3 versions leave "3 versions kept of %2." and the path fills the one place left in each
    // case.
    const QString count = versions_.empty() ? tr("No version of %1 is kept.")
                          : versions_.size() == 1
                              ? tr("1 version kept of %1.")
                              : tr("%1 versions kept of %2.").arg(versions_.size());
    status_->setText(count.arg(ShownPath(places->source)));
  }
  // Choosing the last row enables the buttons through currentItemChanged; with no rows nothing is
  // chosen.
  if (!versions_.empty())
    Liste->setCurrentItem(Liste->topLevelItem(Liste->topLevelItemCount() - 1));
}

// Without a current item the index is -1 and the result nullptr. The pointer leads into versions_
// and is void after the next List, so a caller that lists again must copy the version first.
const KeptVersion* VersionsWindow::Chosen() const {
  const int row = Liste->indexOfTopLevelItem(Liste->currentItem());
  return row >= 0 && row < static_cast<int>(versions_.size()) ? &versions_[row] : nullptr;
}

void VersionsWindow::UpdateButtons() {
  const bool past = moment_->moment().has_value();
  restore_->setVisible(!past);
  if (past) {
    const QTreeWidgetItem* place = ChosenPlace();
    // With no place chosen state_ is not dereferenced, as it is empty when no state was listed.
    const PastFile* file = place == nullptr ? nullptr : PastFileOf(*state_, *place);
    open_->setEnabled(file != nullptr && file->kind == EntryKind::kFile);
    restore_->setEnabled(false);
    // A folder can be restored although it cannot be opened, so any chosen place will do here.
    restore_to_->setEnabled(place != nullptr);
    Describe(*open_, tr("Open a read-only copy of the file as it was then"));
    Describe(*restore_to_, tr("Restore the file or folder as it was then below a root folder"));
    return;
  }
  const bool chosen = Chosen() != nullptr;
  open_->setEnabled(chosen);
  restore_->setEnabled(chosen);
  restore_to_->setEnabled(chosen);
  // Both modes share these two buttons, so each branch sets the texts again.
  Describe(*open_, tr("Open a read-only copy of the version"));
  Describe(*restore_to_, tr("Restore the version into another folder"));
}

void VersionsWindow::OpenClick() {
  if (moment_->moment()) {
    OpenStateFile();
  } else if (const KeptVersion* version = Chosen()) {
    OpenCopy(*version);
  }
}

void VersionsWindow::OpenCopy(const KeptVersion& content) {
  // Made at the first opening and used again for later ones, so a window that opens nothing makes
  // no folder.
  if (!view_folder_) view_folder_ = std::make_unique<QTemporaryDir>();
  // Both places are filled by one call of arg with two texts: a "%2" within a file name is then
  // not taken for a place to fill.
  const QString cannot_copy = tr("The version %1 could not be copied to be opened:\n%2");
  if (!view_folder_->isValid()) {
    prompter_.ShowError(this,
                        cannot_copy.arg(ShownPath(content.path), view_folder_->errorString()));
    return;
  }
  const Result<std::string> copy = ReadOnlyCopy(content, ToStd(view_folder_->path()));
  if (!copy) {
    prompter_.ShowError(
        this, cannot_copy.arg(ShownPath(content.path), ShownPath(FailureText(copy.failure()))));
    return;
  }
  // The program is given the path of the copy, not that of the kept file. False means that no
  // program was started.
  if (!open_file(*copy)) {
    prompter_.ShowError(this, tr("No program opens %1.").arg(ShownPath(*copy)));
  }
}

void VersionsWindow::RestoreClick() {
  const KeptVersion* version = Chosen();
  if (version == nullptr) return;
  // A copy, because Restore lists again, which clears versions_, and names the run afterwards.
  const KeptVersion chosen = *version;
  // The question comes only when something stands at the place. Links are not followed, so a link
  // whose target is gone counts as something there.
  if (StatEntry(chosen.source, Links::kNoFollow) &&
      !prompter_.AskBeforeRisk(
          this, tr("Replace %1 with its version of the run %2?\nThe file "
                   "there now is kept as a version first.")
                    .arg(ShownPath(chosen.source), RunStartText(chosen.stamp, engine_.locale())))) {
    return;
  }
  // The source is a full path, so the root it lies below is "/".
  Restore(chosen, "/", chosen.source);
}

void VersionsWindow::RestoreToClick() {
  // At a past moment versions_ is empty, and the chosen place comes from the state's tree instead.
  if (moment_->moment()) {
    RestoreStateTo();
    return;
  }
  const KeptVersion* version = Chosen();
  if (version == nullptr) return;
  const KeptVersion chosen = *version;
  const std::optional<QString> folder =
      prompter_.ChooseFolder(this, FromStd(ParentFolder(chosen.source)));
  if (!folder) return;
  std::string root = ToStd(*folder);
  while (root.size() > 1 && root.ends_with('/')) root.pop_back();
  // "/mnt/x/" has become "/mnt/x" and gives "/mnt/x/a.txt". A root of "/" keeps its slash above
  // and drops it here, which gives "/a.txt" and not "//a.txt".
  const std::string place = (root == "/" ? "" : root) + "/" + ExtractFileName(chosen.source);
  // Asks about the file in the chosen folder, not about the one at the version's source.
  if (StatEntry(place, Links::kNoFollow) &&
      !prompter_.AskBeforeRisk(
          this, tr("%1 exists. Replace it with the version of the run %2?")
                    .arg(ShownPath(place), RunStartText(chosen.stamp, engine_.locale())))) {
    return;
  }
  Restore(chosen, root, place);
}

// `version` must not refer into versions_: List clears that, and the message after it still reads
// the stamp.
void VersionsWindow::Restore(const KeptVersion& version, const std::string& root,
                             const std::string& place) {
  switch (RestoreKeptVersion(engine_, jobs_.Zielverzeichnis, version, root, place)) {
    case VersionRestoreOutcome::kRestored:
      List();
      // Written after List, which puts its own count into the status line and would overwrite this
      // text.
      status_->setText(tr("Restored %1 from the run %2.")
                           .arg(ShownPath(place), RunStartText(version.stamp, engine_.locale())));
      return;
    case VersionRestoreOutcome::kFailed:
      // Listed before the message opens, so that the window behind it shows what is kept after the
      // attempt.
      List();
      prompter_.ShowError(this, tr("The version was not fully restored to %1; Show Messages "
                                   "says why.")
                                    .arg(ShownPath(place)));
      return;
    // Neither case lists again, so the chosen row stays chosen for another try.
    case VersionRestoreOutcome::kBusy:
    case VersionRestoreOutcome::kNotRun:
      return;  // the host said why
  }
}

}  // namespace korvisto::gui
