/*
 * Checks conversion between calendar fields, day-count values and text, then the clock and locale
 * readings that feed it. Most tests walk a table of cases, set a trace naming the case, and
 * compare the result with the expected fields or text. EncodeDateTime serves both as a subject and
 * as the way other tests build their inputs, so a fault in it shows up well beyond its own tests.
 * The last tests depend on process-wide state: time zone and locale variables are overridden for
 * one test or one case through scoped guards.
 */
#include "core/base/date_time.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <ctime>
#include <optional>
#include <string>
#include <tuple>

#include "core/platform/clock.h"
#include "core/platform/system_locale.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

// The tuple holds references into p, so it may be used only while p lives. A temporary argument
// lasts until the end of the full expression, which is long enough for one comparison but not for
// keeping the result.
auto Tie(const DateTimeParts& p) {
  return std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

std::string Show(const DateTimeParts& p) {
  std::string text;
  for (int field : {p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}) {
    text += std::to_string(field) + " ";
  }
  return text;
}

// Sets no time format, so the DateTimeToStr cases also pin the default of Locale: 24-hour time
// with seconds.
Locale GermanLike() { return Locale{.short_date_format = "%d.%m.%Y"}; }

// Two-digit years and a 12-hour clock: the first exercises the choice of century, the second needs
// the am and pm texts.
Locale UsLike() {
  return Locale{.short_date_format = "%m/%d/%y", .long_time_format = "%r", .am = "AM", .pm = "PM"};
}

TEST(DateTimeTest, KnownValues) {
  // Day 0 is 1899-12-30 and the fraction is the part of the day gone by: six hours into the next
  // day is 1 + 6/24 = 1.25. 1900-03-01 is 2 + 31 + 28 = 61. The fractions used are exact in
  // binary, so plain equality is right here.
  const struct {
    DateTimeParts parts;
    TDateTime value;
  } kCases[] = {
      {{1899, 12, 30}, 0.0},         {{1899, 12, 31, 6}, 1.25},   {{1900, 1, 1}, 2.0},
      {{1900, 3, 1}, 61.0},  // 1900 is no leap year
      {{1970, 1, 1}, 25569.0},       {{2000, 2, 29}, 36585.0},    {{2014, 12, 14}, 41987.0},
      {{2026, 12, 15, 12}, 46371.5}, {{9999, 12, 31}, 2958465.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeDateTime(c.parts), c.value);
    EXPECT_EQ(Tie(DecodeDateTime(c.value)), Tie(c.parts));
  }
}

TEST(DateTimeTest, RoundTripIsExactToTheMillisecond) {
  // The last date is the hardest for precision: near 2958465 neighbouring doubles lie 2^-31 day
  // apart, about 0.04 ms, still fine enough to tell milliseconds apart.
  const DateTimeParts kDates[] = {
      {1899, 12, 30}, {1900, 2, 28}, {1900, 3, 1},   {2000, 2, 29},
      {2024, 12, 31}, {2100, 3, 1},  {9999, 12, 31},
  };
  for (DateTimeParts parts : kDates) {
    for (const auto& [hour, minute, second] : {std::tuple{0, 0, 0}, {12, 34, 56}, {23, 59, 59}}) {
      for (int ms = 0; ms < 1000; ++ms) {
        parts.hour = hour;
        parts.minute = minute;
        parts.second = second;
        parts.millisecond = ms;
        SCOPED_TRACE(Show(parts));
        // ASSERT ends the test at the first mismatch; with EXPECT one mistake could print up to
        // 21,000 failures.
        ASSERT_EQ(Tie(DecodeDateTime(EncodeDateTime(parts))), Tie(parts));
      }
    }
  }
}

TEST(DateTimeTest, DecodeRoundsToTheNearestMillisecond) {
  // 1e-10 day is about 0.009 ms, so noon less that much must still read as noon. In the last case
  // cutting off instead of rounding would give 23:59:59.999 on the 13th; rounding has to carry
  // through every field into the date.
  const struct {
    TDateTime value;
    DateTimeParts parts;
  } kCases[] = {
      {0.5 - 1e-10, {1899, 12, 30, 12}},
      {0.5 + 0.4 / 86'400'000, {1899, 12, 30, 12}},
      {0.5 + 0.6 / 86'400'000, {1899, 12, 30, 12, 0, 0, 1}},
      {41987.0 - 1e-10, {2014, 12, 14}},  // carries into the next day
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Show(c.parts));
    EXPECT_EQ(Tie(DecodeDateTime(c.value)), Tie(c.parts));
  }
}

TEST(DateTimeTest, FormatDateTime) {
  const Locale locale{.am = "a.m.", .pm = "p.m."};
  // Every field is a single digit, so zero padding, blank padding and no padding give different
  // texts.
  const TDateTime morning = EncodeDateTime({2005, 3, 5, 7, 8, 9});
  const TDateTime evening = EncodeDateTime({2026, 11, 25, 17, 40, 0});
  // A '-' after the percent sign drops the padding, and '0' turns the blank of %e into a zero.
  // Specifiers that are not supported, and a percent sign at the end, come out as written.
  const struct {
    const char* pattern;
    TDateTime value;
    const char* expected;
  } kCases[] = {
      {"%d|%e|%m|%y|%Y", morning, "05| 5|03|05|2005"},
      {"%d|%e|%m|%y|%Y", evening, "25|25|11|26|2026"},
      {"%-d.%-m.%-y %0e", morning, "5.3.5 05"},
      {"%H %I %M %S %p", morning, "07 07 08 09 a.m."},
      {"%H %I %-I %p", evening, "17 05 5 p.m."},
      {"%T|%R|%r", evening, "17:40:00|17:40|05:40:00 p.m."},
      {"%D|%F", morning, "03/05/05|2005-03-05"},
      {"100%% %Q %-Q %x %", morning, "100% %Q %-Q %x %"},
      {"%-", morning, "%-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDateTime(c.pattern, c.value, locale), c.expected);
  }
}

TEST(DateTimeTest, DateTimeToStr) {
  // The time is left out only at exact midnight, judged by the value and not by the printed text:
  // one millisecond later it appears as 00:00:00. On the 12-hour clock, 00:30 becomes 12:30 AM and
  // noon is PM.
  const struct {
    Locale locale;
    DateTimeParts parts;
    const char* expected;
  } kCases[] = {
      {GermanLike(), {2026, 12, 15, 9, 5, 7}, "15.12.2026 09:05:07"},
      {GermanLike(), {2026, 12, 15}, "15.12.2026"},
      {GermanLike(), {2026, 12, 15, 0, 0, 0, 1}, "15.12.2026 00:00:00"},
      {UsLike(), {2026, 12, 15}, "12/15/26"},
      {UsLike(), {2026, 12, 15, 0, 30}, "12/15/26 12:30:00 AM"},
      {UsLike(), {2026, 12, 15, 12, 0, 1}, "12/15/26 12:00:01 PM"},
      {UsLike(), {2026, 3, 5, 23, 59, 59}, "03/05/26 11:59:59 PM"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(c.parts), c.locale), c.expected);
  }
}

TEST(DateTimeTest, DateToIsoText) {
  // The last millisecond of a day must not round up to the next date.
  EXPECT_EQ(DateToIsoText(EncodeDateTime({2026, 12, 15, 23, 59, 59, 999})), "2026-12-15");
  EXPECT_EQ(DateToIsoText(EncodeDateTime({1900, 1, 1})), "1900-01-01");
}

// A moment as typed: a day with a time to the minute or second, or a day alone; MomentText reads
// back as it was.
TEST(DateTimeTest, ParseMomentAndMomentText) {
  const struct {
    const char* text;
    std::optional<DateTimeParts> expected;
  } kCases[] = {
      {"2026-12-20 18:00", DateTimeParts{2026, 12, 20, 18, 0, 0}},
      {"2026-12-20 18:00:59", DateTimeParts{2026, 12, 20, 18, 0, 59}},
      {" 2026-12-20T07:05:09 ", DateTimeParts{2026, 12, 20, 7, 5, 9}},
      {"2026-12-20", DateTimeParts{2026, 12, 20}},
      {"2024-02-29 23:59:59", DateTimeParts{2024, 2, 29, 23, 59, 59}},
      {"", std::nullopt},
      {"2026-12-20 24:00", std::nullopt},
      {"2026-12-20 18:60", std::nullopt},
      {"2026-12-20 18:00:60", std::nullopt},
      {"2026-02-30 10:00", std::nullopt},
      {"2026-12-20 8:00", std::nullopt},
      {"2026-12-20 18", std::nullopt},
      {"2026-12-20 18:00:", std::nullopt},
      {"2026-12-20 18-00", std::nullopt},
      {"2026-12-20_180000", std::nullopt},
      {"2026-1-20 18:00", std::nullopt},
      {"20.12.2026 18:00", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<TDateTime> moment = ParseMoment(c.text);
    ASSERT_EQ(moment.has_value(), c.expected.has_value());
    // The assertion above has shown that both sides agree, so past this point both optionals hold
    // a value.
    if (!moment) continue;
    EXPECT_EQ(*moment, EncodeDateTime(*c.expected));
    // Holds exactly because no case has milliseconds, which the text cannot carry.
    EXPECT_EQ(ParseMoment(MomentText(*moment)), moment);
  }
  // Milliseconds are cut off: 9.999 seconds stays 09 and does not become 10.
  EXPECT_EQ(MomentText(EncodeDateTime({2026, 12, 20, 7, 5, 9, 999})), "2026-12-20 07:05:09");
}

TEST(DateTimeTest, ParseDate) {
  // The year-first form with dashes and the dotted day-first form are read under the US-like
  // locale too; the dashed form needs two-digit months and days. Two-digit years split between 68,
  // read as 2068, and 69, read as 1969. Dates before 1900 are refused, although EncodeDateTime can
  // express them.
  const struct {
    const char* text;
    Locale locale;
    std::optional<DateTimeParts> expected;
  } kCases[] = {
      {"2026-12-15", UsLike(), DateTimeParts{2026, 12, 15}},
      {" \t2000-02-29  ", UsLike(), DateTimeParts{2000, 2, 29}},
      {"15.12.2026", UsLike(), DateTimeParts{2026, 12, 15}},
      {"5.3.2026", UsLike(), DateTimeParts{2026, 3, 5}},
      {"12/15/26", UsLike(), DateTimeParts{2026, 12, 15}},
      {"1/2/68", UsLike(), DateTimeParts{2068, 1, 2}},
      {"12/31/69", UsLike(), DateTimeParts{1969, 12, 31}},
      {"1900-01-01", GermanLike(), DateTimeParts{1900, 1, 1}},
      {"9999-12-31", GermanLike(), DateTimeParts{9999, 12, 31}},
      {"2026/12/15", Locale{.short_date_format = "%Y/%m/%d"}, DateTimeParts{2026, 12, 15}},
      {"2026.12. 5", Locale{.short_date_format = "%Y.%m.%e"}, DateTimeParts{2026, 12, 5}},
      {"2026.12.15", Locale{.short_date_format = "%Y.%m.%e"}, DateTimeParts{2026, 12, 15}},
      {"12/15/26", Locale{.short_date_format = "%D"}, DateTimeParts{2026, 12, 15}},
      {"", UsLike(), std::nullopt},
      {"   ", UsLike(), std::nullopt},
      {"2026-02-29", UsLike(), std::nullopt},
      {"1900-02-29", UsLike(), std::nullopt},
      {"2026-04-31", UsLike(), std::nullopt},
      {"2026-13-01", UsLike(), std::nullopt},
      {"2026-00-10", UsLike(), std::nullopt},
      {"2026-12-00", UsLike(), std::nullopt},
      {"1899-12-31", UsLike(), std::nullopt},
      {"2026-1-5", UsLike(), std::nullopt},
      {"31.02.2026", GermanLike(), std::nullopt},
      {"15.12.26", GermanLike(), std::nullopt},
      {"1.1.10000", GermanLike(), std::nullopt},
      {"12/15/26", GermanLike(), std::nullopt},
      {"13/01/26", UsLike(), std::nullopt},
      {"x15.12.2026", GermanLike(), std::nullopt},
      {"15.12.2026x", GermanLike(), std::nullopt},
      {"15.12.2026 10:00", GermanLike(), std::nullopt},
      {"15-12-2026", GermanLike(), std::nullopt},
      {"10", Locale{.short_date_format = "%H"}, std::nullopt},
  };
  for (const auto& c : kCases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("'") + c.text + "' with " + c.locale.short_date_format);
    const std::optional<TDateTime> parsed = ParseDate(c.text, c.locale);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(Tie(DecodeDateTime(*parsed)), Tie(*c.expected));
    }
  }
}

// Sets TZ for one test and makes the C library read it again, before and after.
class ClockTimeZoneTest : public ::testing::Test {
 protected:
  // May be called repeatedly within a test: emplace destroys the previous override before making
  // the next. tzset has to come last because it reads TZ as it stands at that moment.
  void UseZone(const char* zone) {
    tz_.emplace("TZ", zone);
    tzset();
  }
  void TearDown() override {
    // The override must end before tzset, or the C library would keep this test's zone for later
    // tests.
    tz_.reset();
    tzset();
  }

 private:
  // Optional so that TearDown can end it early; a plain member would be destroyed only after
  // TearDown's tzset had run.
  std::optional<testing::ScopedEnv> tz_;
};

TEST_F(ClockTimeZoneTest, TimespecToDateTimeIsLocalTimeInWholeMilliseconds) {
  // Nanoseconds are cut to whole milliseconds before DecodeDateTime can round them: 1,999,999 ns
  // gives 1 ms, and the last nanosecond of a day stays on that day. Berlin is one hour ahead of
  // UTC in the December case and two in July, so 12:00 UTC reads as 14:00.
  const struct {
    const char* zone;
    timespec ts;
    DateTimeParts expected;
  } kCases[] = {
      {"UTC", {0, 0}, {1970, 1, 1}},
      {"UTC", {1'418'515'200, 1'999'999}, {2014, 12, 14, 0, 0, 0, 1}},
      {"UTC", {1'418'515'199, 999'999'999}, {2014, 12, 13, 23, 59, 59, 999}},
      {"Europe/Berlin", {1'418'515'199, 999'999'999}, {2014, 12, 14, 0, 59, 59, 999}},
      {"Europe/Berlin", {1'782'907'200, 500'000}, {2026, 7, 1, 14}},  // summer time
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.ts.tv_sec));
    UseZone(c.zone);
    EXPECT_EQ(Tie(DecodeDateTime(TimespecToDateTime(c.ts))), Tie(c.expected));
  }
}

TEST_F(ClockTimeZoneTest, NowIsTheRealtimeClockInLocalTime) {
  // A zone away from UTC makes a Now that forgot the local offset fall outside the two readings.
  UseZone("Europe/Berlin");
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  const TDateTime now = Now();
  clock_gettime(CLOCK_REALTIME, &after);
  // Equality is allowed because all three readings may fall within the same millisecond.
  EXPECT_LE(TimespecToDateTime(before), now);
  EXPECT_LE(now, TimespecToDateTime(after));
}

TEST(ClockTest, TickCountAdvancesAcrossSleep) {
  const uint32_t start = GetTickCount();
  SleepMs(5);
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 3 is 5.
  const uint32_t elapsed = GetTickCount() - start;  // wrapping difference
  EXPECT_GE(elapsed, 5u);
  // A count one lower than the start would give 0xFFFFFFFF and pass the check above, so the upper
  // half of the range counts as going backwards.
  EXPECT_LT(elapsed, 0x8000'0000u) << "the tick count went backwards";
}

TEST(LocaleTest, FromEnvironmentWithCLocale) {
  // LC_ALL outranks the other locale variables, so the machine's own settings cannot affect the
  // result.
  testing::ScopedEnv lc_all("LC_ALL", "C");
  const Locale locale = LocaleFromEnvironment();
  EXPECT_EQ(locale.short_date_format, "%m/%d/%y");
  EXPECT_EQ(locale.long_time_format, "%H:%M:%S");
  EXPECT_EQ(locale.am, "AM");
  EXPECT_EQ(locale.pm, "PM");
  EXPECT_EQ(locale.decimal_separator, '.');
}

// The C library's own formats are nobody's choice, however the environment names them.
TEST(LocaleTest, TheCLocaleIsNoChosenFormat) {
  // nullopt means the variable is unset, "" that it is set but empty, which counts as unset. The
  // order is LC_ALL, LC_TIME, LANG: in the sixth case the empty LC_ALL is skipped and the C in
  // LC_TIME wins over the German LANG.
  struct Case {
    std::optional<std::string> lc_all, lc_time, lang;
    bool chosen;
  } cases[] = {
      {"C", std::nullopt, std::nullopt, false},
      {"POSIX", std::nullopt, std::nullopt, false},
      {"C.UTF-8", std::nullopt, std::nullopt, false},
      {std::nullopt, std::nullopt, std::nullopt, false},
      {"", "", "", false},
      {"", "C", "de_DE.UTF-8", false},
      {std::nullopt, std::nullopt, "xx_NOWHERE.UTF-8", false},  // not installed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc_all.value_or("unset") + " " + c.lc_time.value_or("unset") + " " +
                 c.lang.value_or("unset"));
    // All three are overridden in each case, even when unset, so that nothing from the surrounding
    // environment or the previous case decides the result.
    testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    testing::ScopedEnv lc_time("LC_TIME", c.lc_time);
    testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(LocaleFromEnvironment().chosen, c.chosen);
  }
}

TEST(LocaleTest, FromEnvironmentWithGermanLocale) {
  // Only probes whether the locale can be loaded; the handle is released at once, and the test
  // proper goes through the environment.
  const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (german == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  freelocale(german);
  testing::ScopedEnv lc_all("LC_ALL", "de_DE.UTF-8");
  const Locale locale = LocaleFromEnvironment();
  EXPECT_EQ(locale.short_date_format, "%d.%m.%Y");
  EXPECT_EQ(locale.decimal_separator, ',');
  // The counterpart of the cases above: an installed locale other than the C library's own does
  // count as chosen.
  EXPECT_TRUE(locale.chosen);
}

}  // namespace
}  // namespace korvisto
