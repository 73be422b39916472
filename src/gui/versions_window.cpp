#include "gui/versions_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "core/config/job_list.h"
#include "core/config/version_keeping.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/runs/commands.h"
#include "gui/application.h"
#include "gui/help_contexts.h"
#include "gui/prompter.h"
#include "gui/shown_dates.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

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

// A path as the user reads it: names that are no valid UTF-8 escaped.
QString Shown(const std::string& path) { return FromStd(EscapeName(path)); }

// When the run of the folder `stamp` started, in the date and time format of `locale` with a
// four-digit year; a name that is no run's stamp as it stands.
QString RunTime(const std::string& stamp, const Locale& locale) {
  const std::optional<TDateTime> start = ParseRunStamp(stamp);
  if (!start) return FromStd(stamp);
  const Locale shown = WithFourDigitYears(locale);
  return FromStd(
      FormatDateTime(shown.short_date_format + " " + shown.long_time_format, *start, shown));
}

QPushButton* AddButton(QDialog& window, QHBoxLayout& row, const char* name, const QString& text,
                       const QString& accessible, const std::function<void()>& handler) {
  auto* button = new QPushButton(text, &window);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(accessible);
  button->setToolTip(accessible);
  button->setAutoDefault(false);
  ConnectSlot(button, &QPushButton::clicked, &window, handler);
  row.addWidget(button);
  return button;
}

}  // namespace

VersionsWindow::VersionsWindow(Prompter& prompter, Engine& engine, const JobList& jobs,
                               QWidget* parent)
    : QDialog(parent), prompter_(prompter), engine_(engine), jobs_(jobs) {
  setObjectName(QStringLiteral("VersionsWindow"));
  setWindowTitle(tr("Versions"));
  setModal(false);
  resize(760, 380);
  open_file = [](const std::string& path) {
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
  };
  BuildWidgets();
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { emit helpRequested(help::kVersions); });
}

VersionsWindow::~VersionsWindow() = default;

void VersionsWindow::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  BuildPathRow(*layout);
  BuildList(*layout);
  BuildStatus(*layout);
  BuildButtons(*layout);
  UpdateButtons();
}

void VersionsWindow::BuildPathRow(QVBoxLayout& layout) {
  auto* path_row = new QHBoxLayout;
  auto* label = new QLabel(tr("&File or folder:"), this);
  Pfad = new QLineEdit(this);
  Pfad->setObjectName(QStringLiteral("Pfad"));
  Pfad->setAccessibleName(tr("File or folder whose versions are listed"));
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

void VersionsWindow::BuildList(QVBoxLayout& layout) {
  Liste = new QTreeWidget(this);
  Liste->setObjectName(QStringLiteral("Liste"));
  Liste->setAccessibleName(tr("Kept versions"));
  Liste->setRootIsDecorated(false);
  Liste->setAllColumnsShowFocus(true);
  Liste->setColumnCount(kColumns);
  Liste->setHeaderLabels(
      {tr("Kept by run"), tr("File"), tr("Size"), tr("Modified"), tr("Mirror's copy")});
  Liste->header()->setSectionResizeMode(kFile, QHeaderView::Stretch);
  Liste->header()->setStretchLastSection(false);
  layout.addWidget(Liste, 1);
  connect(Liste, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  ConnectSlot(Liste, &QTreeWidget::itemActivated, this, [this] { OpenClick(); });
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
  Liste->setFocus();
}

void VersionsWindow::Browse() {
  const QString folder =
      QFileInfo(Pfad->text()).isDir() ? Pfad->text() : QFileInfo(Pfad->text()).path();
  const std::optional<QString> file =
      prompter_.OpenFileName(this, tr("Versions of"), folder, tr("All Files (*)"), {});
  if (!file) return;
  Pfad->setText(*file);
  List();
}

void VersionsWindow::List() {
  versions_.clear();
  Liste->clear();
  const std::string versions_folder =
      VersionsFolderPath(engine_.settings().Versionen, HomeFolder());
  // "~/" stands for the home folder, as in job rows.
  const std::string typed = Trim(ToStd(Pfad->text()));
  const std::string source = JobFolderPath(typed, HomeFolder()).value_or(typed);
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
    status_->setText(tr("No place in the backup stands for %1.").arg(Shown(source)));
  }
  if (places) versions_ = ListKeptVersions(*places);
  const QLocale locale;
  for (const KeptVersion& version : versions_) {
    auto* item = new QTreeWidgetItem(Liste);
    item->setText(kRun, RunTime(version.stamp, engine_.locale()));
    const std::string below = version.source.substr(places->source.size());
    item->setText(kFile, Shown(below.empty() ? ExtractFileName(version.source) : below.substr(1)));
    item->setText(kSize, locale.formattedDataSize(version.size));
    item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kModified,
                  FromStd(DateTimeToStr(version.modified, WithFourDigitYears(engine_.locale()))));
    item->setText(kMirror, MirrorText(version.mirror));
  }
  for (int column = 0; column < kColumns; ++column) {
    if (column != kFile) Liste->resizeColumnToContents(column);
  }
  if (places) {
    const QString count = versions_.empty() ? tr("No version of %1 is kept.")
                          : versions_.size() == 1
                              ? tr("1 version kept of %1.")
                              : tr("%1 versions kept of %2.").arg(versions_.size());
    status_->setText(count.arg(Shown(places->source)));
  }
  if (!versions_.empty())
    Liste->setCurrentItem(Liste->topLevelItem(Liste->topLevelItemCount() - 1));
  UpdateButtons();
}

const KeptVersion* VersionsWindow::Chosen() const {
  const int row = Liste->indexOfTopLevelItem(Liste->currentItem());
  return row >= 0 && row < static_cast<int>(versions_.size()) ? &versions_[row] : nullptr;
}

void VersionsWindow::UpdateButtons() {
  const bool chosen = Chosen() != nullptr;
  open_->setEnabled(chosen);
  restore_->setEnabled(chosen);
  restore_to_->setEnabled(chosen);
}

void VersionsWindow::OpenClick() {
  const KeptVersion* version = Chosen();
  if (version == nullptr) return;
  if (!view_folder_) view_folder_ = std::make_unique<QTemporaryDir>();
  const QString cannot_copy = tr("The version %1 could not be copied to be opened:\n%2");
  if (!view_folder_->isValid()) {
    prompter_.ShowError(this, cannot_copy.arg(Shown(version->path), view_folder_->errorString()));
    return;
  }
  const Result<std::string> copy = ReadOnlyCopy(*version, ToStd(view_folder_->path()));
  if (!copy) {
    prompter_.ShowError(this,
                        cannot_copy.arg(Shown(version->path), Shown(FailureText(copy.failure()))));
    return;
  }
  if (!open_file(*copy)) {
    prompter_.ShowError(this, tr("No program opens %1.").arg(Shown(*copy)));
  }
}

void VersionsWindow::RestoreClick() {
  const KeptVersion* version = Chosen();
  if (version == nullptr) return;
  const KeptVersion chosen = *version;
  if (StatEntry(chosen.source, Links::kNoFollow) &&
      !prompter_.AskBeforeRisk(
          this, tr("Replace %1 with its version of the run %2?\nThe file "
                   "there now is kept as a version first.")
                    .arg(Shown(chosen.source), RunTime(chosen.stamp, engine_.locale())))) {
    return;
  }
  Restore(chosen, "/", chosen.source);
}

void VersionsWindow::RestoreToClick() {
  const KeptVersion* version = Chosen();
  if (version == nullptr) return;
  const KeptVersion chosen = *version;
  const std::optional<QString> folder =
      prompter_.ChooseFolder(this, FromStd(ParentFolder(chosen.source)));
  if (!folder) return;
  std::string root = ToStd(*folder);
  while (root.size() > 1 && root.ends_with('/')) root.pop_back();
  const std::string place = (root == "/" ? "" : root) + "/" + ExtractFileName(chosen.source);
  if (StatEntry(place, Links::kNoFollow) &&
      !prompter_.AskBeforeRisk(this,
                               tr("%1 exists. Replace it with the version of the run %2?")
                                   .arg(Shown(place), RunTime(chosen.stamp, engine_.locale())))) {
    return;
  }
  Restore(chosen, root, place);
}

void VersionsWindow::Restore(const KeptVersion& version, const std::string& root,
                             const std::string& place) {
  switch (RestoreKeptVersion(engine_, jobs_.Zielverzeichnis, version, root, place)) {
    case VersionRestoreOutcome::kRestored:
      List();
      status_->setText(tr("Restored %1 from the run %2.")
                           .arg(Shown(place), RunTime(version.stamp, engine_.locale())));
      return;
    case VersionRestoreOutcome::kFailed:
      List();
      prompter_.ShowError(this, tr("The version was not fully restored to %1; Show Messages "
                                   "says why.")
                                    .arg(Shown(place)));
      return;
    case VersionRestoreOutcome::kBusy:
    case VersionRestoreOutcome::kNotRun:
      return;  // the host said why
  }
}

}  // namespace korvisto::gui
