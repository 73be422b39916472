// The versions window at a past moment: the state's tree, a file of it opened, a file or folder
// of it restored below a root folder.
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QTreeWidget>

#include "core/base/path_utils.h"
#include "core/config/version_keeping.h"
#include "core/platform/failure.h"
#include "core/platform/user_folders.h"
#include "gui/counted.h"
#include "gui/moment_chooser.h"
#include "gui/past_state_tree.h"
#include "gui/prompter.h"
#include "gui/shown_dates.h"
#include "gui/text.h"
#include "gui/versions_window.h"

namespace korvisto::gui {
namespace {

// What the line below the tree says of `state` once it was told, at `when`.
QString StateText(const PastState& state, const QString& when) {
  const QString place = ShownPath(state.places.source);
  int64_t bytes = 0;
  for (const PastFile& file : state.files) bytes += file.size;
  QString text = state.files.empty()
                     ? QObject::tr("Nothing stood at %1 at %2.").arg(place, when)
                     : QObject::tr("%1 at %2: %3, %4.")
                           .arg(place, when,
                                Counted(static_cast<qint64>(state.files.size()),
                                        QObject::tr("%1 file"), QObject::tr("%1 files")),
                                QLocale().formattedDataSize(bytes));
  if (!state.later.empty()) {
    text += QLatin1Char(' ') +
            Counted(static_cast<qint64>(state.later.size()),
                    QObject::tr("%1 file that was backed up only later is not shown."),
                    QObject::tr("%1 files that were backed up only later are not shown."));
  }
  if (!state.unread.empty()) {
    const UnreadPlace& first = state.unread.front();
    text +=
        QLatin1Char(' ') +
        Counted(static_cast<qint64>(state.unread.size()),
                QObject::tr("%1 place could not be read, its files are missing: %2"),
                QObject::tr("%1 places could not be read, their files are missing; the "
                            "first: %2"))
            .arg(ShownPath(first.path) + QStringLiteral(": ") + FromStd(ReasonText(first.reason)));
  }
  return text;
}

// What the line below the tree says once the restore of `source` as it was at `when` below
// `root` came to `outcome` (nullopt: it did not run), with `errors` failed steps.
QString RestoredText(std::optional<CommandOutcome> outcome, const std::string& source,
                     const QString& when, const std::string& root, int32_t errors) {
  if (!outcome) {
    return QObject::tr("Another command is running: restore when it has ended.");
  }
  switch (*outcome) {
    case CommandOutcome::kCompleted: {
      const QString done = QObject::tr("Restored %1 as it was at %2 below %3.")
                               .arg(ShownPath(source), when, ShownPath(root));
      if (errors == 0) return done;
      return done + QLatin1Char(' ') +
             Counted(errors, QObject::tr("%1 step failed; Show Messages says why."),
                     QObject::tr("%1 steps failed; Show Messages says why."));
    }
    case CommandOutcome::kAborted:
      return QObject::tr("The restore was stopped; Show Messages lists what it wrote.");
    default:
      return QObject::tr("Nothing was restored.");
  }
}

}  // namespace

void VersionsWindow::ListState(const std::optional<VersionPlaces>& places, TDateTime moment) {
  views_->setCurrentWidget(state_tree_);
  if (!places) return;
  state_ = StateAt(*places, moment);
  if (state_->outcome != StateOutcome::kTold) {
    ShowNoState(RefusalText(*state_));
    status_->setText(state_->outcome == StateOutcome::kBeforeOldest
                         ? tr("Choose a moment from %1 on, or As it is now.")
                               .arg(ShownMoment(state_->oldest, engine_.locale()))
                         : tr("Only the files as they are now can be shown."));
    return;
  }
  ShowPastState(*state_tree_, *state_, engine_.locale());
  const QString text = StateText(*state_, ShownMoment(moment, engine_.locale()));
  status_->setText(text);
  if (state_->files.empty()) {
    ShowNoState(text);
  } else {
    state_tree_->setCurrentItem(state_tree_->topLevelItem(0));
  }
}

void VersionsWindow::ShowNoState(const QString& text) {
  no_state_->setText(text);
  no_state_->setAccessibleName(text);
  views_->setCurrentWidget(no_state_);
}

const QTreeWidgetItem* VersionsWindow::ChosenPlace() const {
  if (!state_ || views_->currentWidget() != state_tree_) return nullptr;
  return state_tree_->currentItem();
}

void VersionsWindow::OpenStateFile() {
  const QTreeWidgetItem* place = ChosenPlace();
  const PastFile* file = place == nullptr ? nullptr : PastFileOf(*state_, *place);
  if (file == nullptr || file->kind != EntryKind::kFile) return;
  // The copy lies in a folder named after the moment, as a version's in one named after its run.
  OpenCopy({.stamp = RunStamp(state_->moment),
            .source = state_->Source(*file),
            .path = state_->Content(*file),
            .stored = state_->StoredContent(*file),
            .copy = state_->Mirror(*file),
            .size = file->size});
}

void VersionsWindow::RestoreStateTo() {
  const QTreeWidgetItem* place = ChosenPlace();
  if (place == nullptr) return;
  const std::string source = PastSourceOf(*state_, *place);
  const TDateTime moment = state_->moment;
  const std::optional<QString> folder = prompter_.ChooseFolder(this, FromStd(HomeFolder()));
  if (!folder) return;
  std::string root = Trim(ToStd(*folder));
  while (root.size() > 1 && root.ends_with('/')) root.pop_back();
  // The state as it was: every file of it written, the question first saying which replace one
  // that is there.
  const std::optional<CommandOutcome> outcome = restore_state_(
      this, {.mode = kOverwriteAll, .folder = source, .root = root, .as_of = moment});
  status_->setText(RestoredText(outcome, source, ShownMoment(moment, engine_.locale()), root,
                                engine_.Tally.errors));
}

}  // namespace korvisto::gui
