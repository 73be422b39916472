/*
 * Checks the sentence that tells when the last backup ran, against a fixed "now" of 20 January
 * 2027, 11:20, so the clock of the machine has no influence. The first test walks through the ages
 * with the default locale, the second keeps one backup and changes the formats.
 */
#include "gui/shown_dates.h"

#include <gtest/gtest.h>

#include "core/config/backup_date.h"

namespace korvisto {
namespace {

TDateTime At(int day, int hour, int minute) {
  return EncodeDateTime({.year = 2027, .month = 1, .day = day, .hour = hour, .minute = minute});
}

TEST(LastBackupText, SaysTheDayTheTimeAndHowLongAgo) {
  const TDateTime now = At(20, 11, 20);
  Locale locale;
  // TDateTime counts in days, so 30.0 / 86400 adds 30 seconds. A time of exactly 00:00 is taken as
  // a date without a time. Yesterday 22:05 still shows its 13 hours, but yesterday 09:00 is over a
  // day old and shows no age.
  const struct {
    const char* name;
    TDateTime backup;
    const char* text;
  } cases[] = {
      {"no backup", kNoBackupYet, "No backup yet"},
      {"within a minute", At(20, 11, 19) + 30.0 / 86400, "Last backup: today 11:19 (just now)"},
      {"one minute", At(20, 11, 19), "Last backup: today 11:19 (1 minute ago)"},
      {"minutes", At(20, 10, 35), "Last backup: today 10:35 (45 minutes ago)"},
      {"hours", At(20, 9, 14), "Last backup: today 09:14 (2 hours ago)"},
      {"yesterday, hours", At(19, 22, 5), "Last backup: yesterday 22:05 (13 hours ago)"},
      {"yesterday, over a day ago", At(19, 9, 0), "Last backup: yesterday 09:00"},
      {"days", At(12, 9, 14), "Last backup: 12.01.2027 09:14 (8 days ago)"},
      {"a date alone, today", At(20, 0, 0), "Last backup: today"},
      {"a date alone, yesterday", At(19, 0, 0), "Last backup: yesterday"},
      {"a date alone, days", At(1, 0, 0), "Last backup: 01.01.2027 (19 days ago)"},
      {"later than now", At(21, 8, 0), "Last backup: 21.01.2027 08:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gui::LastBackupText(c.backup, now, locale).toStdString(), c.text);
  }
}

TEST(LastBackupText, FollowsTheLocaleWithFourDigitYears) {
  const TDateTime now = At(20, 11, 20);
  // Seconds are dropped together with their separator: "%H.%M.%S" gives 09.14, and "%r" keeps its
  // AM. Two-digit years, also the one within "%D", are widened to 2027.
  const struct {
    const char* date_format;
    const char* time_format;
    const char* text;
  } cases[] = {
      {"%m/%d/%y", "%r", "Last backup: 01/12/2027 09:14 AM (8 days ago)"},
      {"%D", "%T", "Last backup: 01/12/2027 09:14 (8 days ago)"},
      {"%Y-%m-%d", "%H.%M.%S", "Last backup: 2027-01-12 09.14 (8 days ago)"},
      {"%d.%m.%Y", "%H:%M:%S", "Last backup: 12.01.2027 09:14 (8 days ago)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date_format);
    Locale locale;
    locale.short_date_format = c.date_format;
    locale.long_time_format = c.time_format;
    EXPECT_EQ(gui::LastBackupText(At(12, 9, 14), now, locale).toStdString(), c.text);
  }
}

}  // namespace
}  // namespace korvisto
