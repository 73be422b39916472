// The automatic mode: at start, with a start delay above 0, the program waits that many minutes,
// then backs up when the last backup is older than the interval, or else closes again.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"

namespace korvisto {

struct AutomaticPlan {
  enum class Action { kNone, kBackup, kClose };
  Action action = Action::kNone;
  int32_t timer_ms = 0;       // the timer's interval, capped at the largest a 32-bit timer holds
  std::string start{};        // when the timer fires, in the locale's long time format
  std::string next_backup{};  // kClose: the day the next backup is due, as a short date
};

// Whether a backup is due: last_backup + interval_days lies strictly before now.
bool BackupDue(TDateTime now, TDateTime last_backup, int32_t interval_days);

// The decision taken at start. A start delay of 0 or less plans nothing. Otherwise, with
// start = now + delay / 1440: when a backup is due, Backup after the delay; when not, Close
// after the delay, with next_backup = date(last_backup + interval). start holds time(start);
// time() and date() use the locale's long time and short date formats. The window words its
// caption and tooltip from them. A delay longer than a 32-bit millisecond timer holds (35791
// minutes) is capped at the longest that fits.
AutomaticPlan PlanAutomaticMode(TDateTime now, TDateTime last_backup, int32_t start_delay_minutes,
                                int32_t interval_days, const Locale& locale);

}  // namespace korvisto
