// Backing up when the target's drive comes: the program watches the mount table while it runs, and
// when the target folder, missing before, is there after a change of the table and a backup is due
// by the interval, it starts one. This unit takes that decision; the front end watches the table
// and runs the backup.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/date_time.h"

namespace korvisto {

// Whether the program backs up when the target's drive comes ([Einstellungenformular]
// backuponconnect).
enum class BackupOnConnect { kOff, kOn };

class TargetArrival {
 public:
  enum class Step { kNothing, kBackUp };

  // A look after the mount table has changed, another target was chosen, or the watch started:
  // `target` is the target folder now and `present` whether it is there (JudgeFolder gives
  // kThere: a folder on an empty mount point is not). kBackUp only when the setting is on, the
  // same target was missing at the previous call, is present now, and a backup is due (BackupDue of
  // `now`, `last_backup` and `interval_days`). A target that stays present, or that was changed
  // meanwhile, never starts a backup: an unrelated mount must not start one, nor must choosing
  // another folder. The first call only notes the state.
  Step Look(BackupOnConnect setting, const std::string& target, bool present, TDateTime now,
            TDateTime last_backup, int32_t interval_days);

 private:
  std::string target_;
  bool known_ = false;    // a previous call has noted target_ and present_
  bool present_ = false;  // whether target_ was there at the previous call
};

}  // namespace korvisto
