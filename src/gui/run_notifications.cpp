/*
 * Turns engine events into desktop notifications and puts a run's result into words. One
 * notification id is carried through a run: Announce or the start event obtains it, and the end
 * event uses it once more for the result and then clears it. The text functions need only a run
 * kind and a tally, so the progress display uses them too. OldBackupReminder is independent of the
 * events and returns its notification for the caller to show.
 */
#include "gui/run_notifications.h"

#include <QLocale>
#include <QObject>
#include <algorithm>
#include <limits>

#include "core/config/automatic_mode.h"
#include "core/config/backup_date.h"
#include "gui/counted.h"
#include "gui/text.h"

namespace korvisto::gui {

QString RunName(RunKind run) {
  switch (run) {
    case RunKind::kBackup:
      return QObject::tr("Backup");
    case RunKind::kRestore:
      return QObject::tr("Restore");
    case RunKind::kCompare:
      return QObject::tr("Compare");
    case RunKind::kClean:
      return QObject::tr("Clean");
  }
  // The switch has no default label, so a compiler can warn about an enumerator without a name;
  // this return covers values outside the enumerators.
  return {};
}

QString RunResult(RunKind run, const RunTally& tally) {
  const bool copies = run == RunKind::kBackup || run == RunKind::kRestore;
  // Runs that copy return here, so from_drive is looked at only for the other kinds.
  if (copies) {
    return RunCount(run, tally) +
           QObject::tr(" (%1)").arg(QLocale().formattedDataSize(tally.bytes_copied));
  }
  return tally.from_drive ? RunCount(run, tally) + QStringLiteral(", ") + DriveResult(tally)
                          : RunCount(run, tally);
}

QString DriveResult(const RunTally& tally) {
  if (!tally.from_drive) return {};
  // Counted fills %1 with the number of copies; arg() replaces the lowest marker left, so the size
  // lands on %2.
  return Counted(tally.from_drive->copies, QObject::tr("%1 copy (%2) read from the drive"),
                 QObject::tr("%1 copies (%2) read from the drive"))
      .arg(QLocale().formattedDataSize(tally.from_drive->bytes));
}

QString RunCount(RunKind run, const RunTally& tally) {
  switch (run) {
    case RunKind::kBackup:
      return Counted(tally.copied, QObject::tr("%1 file copied"), QObject::tr("%1 files copied"));
    case RunKind::kRestore:
      return Counted(tally.copied, QObject::tr("%1 file written back"),
                     QObject::tr("%1 files written back"));
    case RunKind::kCompare:
      return tally.differences == 0 ? QObject::tr("no differences found")
                                    : Counted(tally.differences, QObject::tr("%1 difference found"),
                                              QObject::tr("%1 differences found"));
    case RunKind::kClean:
      return Counted(tally.deleted, QObject::tr("%1 file deleted"),
                     QObject::tr("%1 files deleted"));
  }
  return {};
}

RunNotifications::RunNotifications(Engine& engine, Notifier& notifier)
    : engine_(engine), notifier_(notifier) {
  engine_.AddListener([this](const RunEvent& event, const std::string&) { Heard(event); });
}

void RunNotifications::Announce(const Notification& notification) {
  // Passing the id replaces the notification shown under it, and 0 stands for none. The returned
  // id is kept so that the start of the run can replace the announcement.
  run_id_ = notifier_.Show(notification, run_id_);
}

void RunNotifications::Heard(const RunEvent& event) {
  const QString run = RunName(event.run);
  switch (event.kind) {
    case RunEventKind::kRunStarted:
      run_id_ = notifier_.Show({QObject::tr("%1 started").arg(run),
                                Counted(engine_.FileCount, QObject::tr("%1 file to go through"),
                                        QObject::tr("%1 files to go through"))},
                               run_id_);
      return;
    case RunEventKind::kRunFinished:
    case RunEventKind::kRunStopped: {
      const QString end = event.kind == RunEventKind::kRunFinished ? QObject::tr("%1 finished")
                                                                   : QObject::tr("%1 stopped");
      notifier_.Show({end.arg(run), RunResult(event.run, engine_.Tally)}, run_id_);
      // Cleared so that the next run opens a notification of its own and does not overwrite this
      // result.
      run_id_ = 0;
      if (engine_.Tally.errors > 0) {
        // Shown without an id, so it stands beside the result, and its own id is not kept, so no
        // later run replaces it. Stopped runs get it as well as finished ones.
        notifier_.Show({QObject::tr("%1 ended with errors").arg(run),
                        QObject::tr("Errors: %1. Show Messages (Ctrl+M) lists them.")
                            .arg(engine_.Tally.errors),
                        Notification::Urgency::kCritical});
      }
      return;
    }
    default:
      return;
  }
}

std::optional<Notification> OldBackupReminder(TDateTime now, TDateTime last_backup,
                                              int32_t interval_days, const Locale& locale) {
  // Tested before the missing backup, so an interval of 0 suppresses that message too.
  if (interval_days <= 0) return std::nullopt;
  if (last_backup == kNoBackupYet) {
    return Notification{QObject::tr("No backup yet"),
                        QObject::tr("Korvisto has not made a backup yet.")};
  }
  // An interval of 7 gives 14 days. Capping at half the maximum before doubling prevents signed
  // overflow: 1500000000 is cut to 1073741823 and doubles to 2147483646.
  const int32_t twice = 2 * std::min(interval_days, std::numeric_limits<int32_t>::max() / 2);
  if (!BackupDue(now, last_backup, twice)) return std::nullopt;
  return Notification{
      QObject::tr("Time for a backup"),
      QObject::tr("The last backup was made on %1, more than %2 days ago.")
          .arg(FromStd(FormatDateTime(locale.short_date_format, last_backup, locale)))
          .arg(twice)};
}

}  // namespace korvisto::gui
