// What the window program tells the desktop about the runs and the backups: one notification per
// run, shown when the run starts and replaced by its result when it ends, a notification of its
// own when a run ended with errors, and at start a reminder when the last backup is long ago.
// Driven by the engine's events and the date of the last backup, never by captions or log text.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/runs/engine.h"
#include "gui/notifier.h"

namespace korvisto::gui {

// The name of a run of kind `run`: "Backup", "Restore", "Compare", "Clean".
QString RunName(RunKind run);

// What a run of kind `run` did, from the tally of its events: "3 files copied (12 bytes)" and
// the like; a compare that read the copies from the drive adds ", " and DriveResult.
QString RunResult(RunKind run, const RunTally& tally);

// RunResult without the bytes: "3 files copied".
QString RunCount(RunKind run, const RunTally& tally);

// What a compare read from the drive (RunTally::from_drive): "3 copies (2.0 KiB) read from the
// drive"; "" for a run that read as any file.
QString DriveResult(const RunTally& tally);

class RunNotifications {
 public:
  // Listens to `engine` from now on; `engine` and `notifier` must outlive it.
  RunNotifications(Engine& engine, Notifier& notifier);
  RunNotifications(const RunNotifications&) = delete;
  RunNotifications& operator=(const RunNotifications&) = delete;

  // Shows `notification` now in the place that the next run's notification takes, so that a run
  // told of beforehand (the automatic mode's plan, a drive that came) still shows as one
  // notification. A second announcement before a run replaces the first.
  void Announce(const Notification& notification);

 private:
  void Heard(const RunEvent& event);

  Engine& engine_;
  Notifier& notifier_;
  uint32_t run_id_ = 0;  // the notification of the current or the announced run
};

// The reminder at start: when `last_backup` is kNoBackupYet, that no backup has been made yet;
// when it lies more than twice `interval_days` before `now`, its date. Nothing otherwise, nor
// with an interval of 0 days or less, which asks for a backup at every start anyway.
std::optional<Notification> OldBackupReminder(TDateTime now, TDateTime last_backup,
                                              int32_t interval_days, const Locale& locale);

}  // namespace korvisto::gui
