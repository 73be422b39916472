/*
 * Turns a Caption, or the plan of the automatic mode, into translated text for the window.
 * WindowCaption chooses by the caption's kind first; where the words also depend on the command,
 * SearchingText, AtFileText or FinishedText chooses again by its run. The text of a finished run
 * is joined from FinishedText, ErrorsText and DriveText, in this order. The functions here keep no
 * state between calls.
 */
#include "gui/window_caption.h"

#include <QObject>

#include "gui/run_notifications.h"
#include "gui/run_progress.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

QString SearchingText(RunKind run) {
  switch (run) {
    case RunKind::kBackup:
      return QObject::tr("Search for File to Backup");
    case RunKind::kRestore:
      return QObject::tr("Search for Files for Restore");
    case RunKind::kCompare:
      return QObject::tr("Search for Files for Compare");
    case RunKind::kClean:
      return QObject::tr("Search for Files for Clean/Delete");
  }
  // Reached only by a value that none of the cases names; the caller then gets an empty text. With
  // no default label, a compiler can warn when a new RunKind has no case here.
  return {};
}

QString AtFileText(RunKind run, int32_t index, int32_t total) {
  switch (run) {
    case RunKind::kBackup:
    case RunKind::kRestore:
      return QObject::tr("Copy File %1 of %2").arg(index).arg(total);
    case RunKind::kCompare:
      return QObject::tr("Compare File %1 of %2,").arg(index).arg(total);
    case RunKind::kClean:
      return QObject::tr("Examine file %1 of %2.").arg(index).arg(total);
  }
  return {};
}

QString FinishedText(const Caption& caption) {
  const int32_t count = caption.count;
  switch (caption.run) {
    case RunKind::kBackup:
      return QObject::tr("Backup finished %n files copied", nullptr, count);
    case RunKind::kRestore:
      return QObject::tr("Restore finished %n Files write back", nullptr, count);
    case RunKind::kCompare:
      return count == 0 ? QObject::tr("Compare finished, no differences found")
                        : QObject::tr("%n Files gave Errors", nullptr, count);
    case RunKind::kClean:
      // Two numbers are filled in at different times: tr() puts the total in for %n and chooses
      // the plural form by it, then arg() puts the count in for %1. A count of 2 with a total of 5
      // gives "Cleaning finished 2 of 5 files deleted".
      return QObject::tr("Cleaning finished %1 of %n files deleted", nullptr, caption.total)
          .arg(count);
  }
  return {};
}

// "; " and DriveResult after a compare that read the copies from the drive.
QString DriveText(const RunTally& tally) {
  return tally.from_drive ? QStringLiteral("; ") + DriveResult(tally) : QString();
}

}  // namespace

QString WindowCaption(const Caption& caption) {
  switch (caption.kind) {
    case Caption::Kind::kSearching:
      return SearchingText(caption.run);
    case Caption::Kind::kMaskScanned:
      return QObject::tr("%n files found.", nullptr, caption.count);
    case Caption::Kind::kFilesFound:
      return QObject::tr("%n Files found", nullptr, caption.count);
    case Caption::Kind::kAtFile:
      // For this kind the caption's count is the position of the current file, not a sum.
      return AtFileText(caption.run, caption.count, caption.total);
    case Caption::Kind::kFinished:
      return FinishedText(caption) + ErrorsText(caption.tally) + DriveText(caption.tally);
    case Caption::Kind::kNothingCompared:
      return QObject::tr("Nothing compared: the target folder is missing");
  }
  return {};
}

QString PlanCaption(const AutomaticPlan& plan) {
  if (plan.action == AutomaticPlan::Action::kBackup) {
    return QObject::tr("Backup starts at %1").arg(FromStd(plan.start));
  }
  // Any action other than kBackup ends up here, so a new one would be announced as closing.
  return QObject::tr("Korvisto closes at %1").arg(FromStd(plan.start)) + QLatin1Char('\r') +
         QObject::tr("Next Backup at %1").arg(FromStd(plan.next_backup));
}

QString PlanToolTip(const AutomaticPlan& plan) {
  if (plan.action == AutomaticPlan::Action::kBackup) {
    return QObject::tr("Backup started at %1").arg(FromStd(plan.start));
  }
  return PlanCaption(plan);
}

}  // namespace korvisto::gui
