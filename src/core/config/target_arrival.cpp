/*
 * Remembers the target and its presence from one call to the next, so that a change from missing
 * to present can be told from a target that was there all along.
 */
#include "core/config/target_arrival.h"

#include "core/config/automatic_mode.h"

namespace korvisto {

TargetArrival::Step TargetArrival::Look(BackupOnConnect setting, const std::string& target,
                                        bool present, TDateTime now, TDateTime last_backup,
                                        int32_t interval_days) {
  // Has to be worked out before the fields are overwritten.
  const bool arrived = known_ && target == target_ && !present_ && present;
  // Noted before either return, so an arrival seen while the setting is off is used up and starts
  // nothing later.
  target_ = target;
  present_ = present;
  known_ = true;
  // An empty target names no drive at all.
  if (setting == BackupOnConnect::kOff || !arrived || target.empty()) return Step::kNothing;
  return BackupDue(now, last_backup, interval_days) ? Step::kBackUp : Step::kNothing;
}

}  // namespace korvisto
