/*
 * Checks the two decisions behind the automatic mode against a fixed clock: whether a backup is
 * due, and what the program then plans. Both tests run tables of cases, so a new rule is a new
 * row. The plan ties together an action, a timer in milliseconds and two texts formatted by the
 * locale passed in.
 */
#include "core/config/automatic_mode.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

using Action = AutomaticPlan::Action;

// Without an hour the result is midnight, the way a stored date without a time counts.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return EncodeDateTime({.year = year, .month = month, .day = day, .hour = hour, .minute = minute});
}

const TDateTime kNow = At(2026, 12, 15, 10, 0);

// More than the interval must have passed, not just the interval itself: yesterday's date at
// midnight is 34 hours before kNow and due after one day, while yesterday 10:00 is exactly 24
// hours and not due.
TEST(AutomaticMode, BackupIsDueOnlyWhenTheIntervalHasPassed) {
  struct Case {
    const char* name;
    TDateTime last_backup;
    int32_t interval_days;
    bool due;
  } cases[] = {
      {"stored date of yesterday, one day", At(2026, 12, 14), 1, true},
      {"stored date of today, one day", At(2026, 12, 15), 1, false},
      {"yesterday 23:59, one day", At(2026, 12, 14, 23, 59), 1, false},
      {"exactly one day ago", At(2026, 12, 14, 10, 0), 1, false},
      {"one day and a minute ago", At(2026, 12, 14, 9, 59), 1, true},
      {"interval 0, a minute ago", At(2026, 12, 15, 9, 59), 0, true},
      {"interval 0, now", kNow, 0, false},
      {"negative interval, now", kNow, -1, true},
      {"eight days ago, seven days", At(2026, 12, 7), 7, true},
      {"two days ago, seven days", At(2026, 12, 13), 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BackupDue(kNow, c.last_backup, c.interval_days), c.due);
  }
}

TEST(AutomaticMode, PlanWaitsForTheDelayThenBacksUpOrCloses) {
  Locale german;
  german.short_date_format = "%d.%m.%Y";
  german.long_time_format = "%H:%M:%S";
  Locale american;
  american.short_date_format = "%m/%d/%y";
  american.long_time_format = "%I:%M:%S %p";
  struct Case {
    const char* name;
    int32_t delay;
    TDateTime last_backup;
    int32_t interval;
    // A reference, so both locales have to be declared before the table.
    const Locale& locale;
    Action action;
    int32_t timer_ms;
    const char* start;
    const char* next_backup;
  } cases[] = {
      {"no delay", 0, At(2026, 12, 7), 7, german, Action::kNone, 0, "", ""},
      {"negative delay", -5, At(2026, 12, 7), 7, german, Action::kNone, 0, "", ""},
      {"due", 15, At(2026, 12, 7), 7, german, Action::kBackup, 900000, "10:15:00", ""},
      {"not due", 15, At(2026, 12, 13), 7, german, Action::kClose, 900000, "10:15:00",
       "20.12.2026"},
      {"not due, other formats", 150, At(2026, 12, 13), 7, american, Action::kClose, 9000000,
       "12:30:00 PM", "12/20/26"},
      // 40000 minutes are 27 days 18:40; the timer stops at 35791 minutes.
      {"delay beyond a 32-bit timer", 40000, At(2026, 12, 7), 7, german, Action::kBackup,
       2147460000, "04:40:00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AutomaticPlan plan =
        PlanAutomaticMode(kNow, c.last_backup, c.delay, c.interval, c.locale);
    EXPECT_EQ(plan.action, c.action);
    // 15 minutes give 15 * 60000 = 900000 ms. Only the timer is capped: with 40000 minutes the
    // start still counts the full delay, 10:00 plus 18:40, so 04:40.
    EXPECT_EQ(plan.timer_ms, c.timer_ms);
    EXPECT_EQ(plan.start, c.start);
    EXPECT_EQ(plan.next_backup, c.next_backup);
  }
}

}  // namespace
}  // namespace korvisto
