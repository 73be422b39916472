/*
 * Plans what the program does after its start delay: PlanAutomaticMode sets the timer and its
 * texts and takes the choice between backup and closing from BackupDue.
 */
#include "core/config/automatic_mode.h"

#include <algorithm>

namespace korvisto {
namespace {

// 35791 minutes are 2147460000 ms, the most whole minutes below INT32_MAX ms.
constexpr int32_t kLongestTimerMinutes = 35791;

}  // namespace

bool BackupDue(TDateTime now, TDateTime last_backup, int32_t interval_days) {
  // A date counts days, so with 7 days a backup of 100.5 falls due only after 107.5.
  return last_backup + interval_days < now;
}

AutomaticPlan PlanAutomaticMode(TDateTime now, TDateTime last_backup, int32_t start_delay_minutes,
                                int32_t interval_days, const Locale& locale) {
  AutomaticPlan plan;
  if (start_delay_minutes <= 0) return plan;
  // Capped before the multiplication: 40000 minutes would give 2400000000 ms, which overflows
  // int32_t.
  plan.timer_ms = std::min(start_delay_minutes, kLongestTimerMinutes) * 60000;
  plan.start = FormatDateTime(locale.long_time_format, now + start_delay_minutes / 1440.0, locale);
  if (BackupDue(now, last_backup, interval_days)) {
    plan.action = AutomaticPlan::Action::kBackup;
  } else {
    plan.action = AutomaticPlan::Action::kClose;
    plan.next_backup =
        FormatDateTime(locale.short_date_format, last_backup + interval_days, locale);
  }
  return plan;
}

}  // namespace korvisto
