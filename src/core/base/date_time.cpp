/*
 * Converts between day-count values, calendar fields and text. A value is decoded by rounding it
 * to whole milliseconds and passing its day number, counted from 1970, to CivilFromDays;
 * EncodeDateTime goes the opposite way through DaysFromCivil. Output walks a strftime-style
 * pattern in AppendFormatted. Date input walks one in MatchDate, after which ParseDateAs checks
 * the ranges and encodes the result. No state is kept between calls.
 */
#include "core/base/date_time.h"

#include <cmath>
#include <cstdint>

namespace korvisto {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// 1899-12-30 counted from 1970-01-01, the origin of DaysFromCivil.
constexpr int64_t kDayZero = -25'569;

struct Date {
  int year, month, day;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (eras of 400 years).
int64_t DaysFromCivil(int year, int month, int day) {
  // Years start in March here, so a leap day is the last day of its year, and January and February
  // belong to the year before.
  const int64_t y = month <= 2 ? year - 1 : year;
  // The - 399 makes the division round down for negative years, which keeps year_of_era within 0
  // to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 306 for January.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 1970-01-01 gives era 4 and day_of_era 135080, and 4 * 146097 + 135080 - 719468 is 0.
  return era * 146'097 + day_of_era - 719'468;
}

// The inverse of DaysFromCivil: it undoes the shift to March-based eras, then takes off era, year
// and month in turn.
Date CivilFromDays(int64_t days) {
  days += 719'468;
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t day_of_era = days - era * 146'097;
  // The corrections remove the leap days passed so far before the division by 365; without them
  // the last day of a leap year would count as the next year.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, because it indexes kDays unchecked.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// `flag` is the glibc flag after '%' ('-': no padding, '0': zeros) or 0.
void AppendPadded(std::string& out, int value, char flag, char default_pad) {
  const std::string digits = std::to_string(value);
  // For the value 5, "%e" gives " 5", "%-d" gives "5" and "%0e" gives "05".
  if (flag != '-' && digits.size() < 2) out += flag == '0' ? '0' : default_pad;
  out += digits;
}

void AppendFormatted(std::string& out, std::string_view pattern, const DateTimeParts& parts,
                     const Locale& locale) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    const size_t start = i;
    char flag = 0;
    if (i + 1 < pattern.size() && (pattern[i + 1] == '-' || pattern[i + 1] == '0')) {
      flag = pattern[++i];
    }
    if (i + 1 >= pattern.size()) {
      // A pattern that ends after "%" or its flag names no conversion, so that rest is copied as
      // it stands.
      out += pattern.substr(start);
      break;
    }
    switch (pattern[++i]) {
      case 'd':
        AppendPadded(out, parts.day, flag, '0');
        break;
      case 'e':
        AppendPadded(out, parts.day, flag, ' ');
        break;
      case 'm':
        AppendPadded(out, parts.month, flag, '0');
        break;
      case 'y':
        AppendPadded(out, parts.year % 100, flag, '0');
        break;
      case 'Y':
        out += std::to_string(parts.year);
        break;
      case 'H':
        AppendPadded(out, parts.hour, flag, '0');
        break;
      case 'I':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        AppendPadded(out, parts.hour % 12 == 0 ? 12 : parts.hour % 12, flag, '0');
        break;
      case 'M':
        AppendPadded(out, parts.minute, flag, '0');
        break;
      case 'S':
        AppendPadded(out, parts.second, flag, '0');
        break;
      case 'p':
        out += parts.hour < 12 ? locale.am : locale.pm;
        break;
      case 'T':
        // Composite conversions format their expansion with a nested call; a flag in front of them
        // has no effect.
        AppendFormatted(out, "%H:%M:%S", parts, locale);
        break;
      case 'R':
        AppendFormatted(out, "%H:%M", parts, locale);
        break;
      case 'r':
        AppendFormatted(out, "%I:%M:%S %p", parts, locale);
        break;
      case 'D':
        AppendFormatted(out, "%m/%d/%y", parts, locale);
        break;
      case 'F':
        AppendFormatted(out, "%Y-%m-%d", parts, locale);
        break;
      case '%':
        out += '%';
        break;
      default:
        // An unknown conversion is kept whole, with its "%" and flag.
        out += pattern.substr(start, i + 1 - start);
        break;
    }
  }
}

// Reads 1 to `max_digits` digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, int max_digits, int& value) {
  const size_t start = pos;
  value = 0;
  // Digits beyond the limit stay unread for the rest of the pattern: "20245" read with a limit of
  // 4 leaves the "5".
  while (pos < text.size() && pos - start < static_cast<size_t>(max_digits) && text[pos] >= '0' &&
         text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
  }
  return pos > start;
}

// Matches `text` from `pos` against a date pattern, setting the fields the pattern names.
bool MatchDate(std::string_view text, size_t& pos, std::string_view pattern, Date& date) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      if (pos >= text.size() || text[pos] != pattern[i]) return false;
      ++pos;
      continue;
    }
    // A padding flag is skipped, since numbers are read with or without a leading zero.
    if (i + 1 < pattern.size() && (pattern[i + 1] == '-' || pattern[i + 1] == '0')) ++i;
    if (++i >= pattern.size()) return false;
    bool matched = false;
    // A conversion not listed here, such as %H, leaves `matched` false, so the match fails.
    switch (pattern[i]) {
      case 'e':
        if (pos < text.size() && text[pos] == ' ') ++pos;
        [[fallthrough]];
      case 'd':
        matched = ReadNumber(text, pos, 2, date.day);
        break;
      case 'm':
        matched = ReadNumber(text, pos, 2, date.month);
        break;
      case 'Y':
        matched = ReadNumber(text, pos, 4, date.year);
        break;
      case 'y':
        // The POSIX century rule of strptime.
        matched = ReadNumber(text, pos, 2, date.year);
        // 68 becomes 2068 and 69 becomes 1969.
        date.year += date.year < 69 ? 2000 : 1900;
        break;
      case 'D':
        // The nested call advances the same `pos` and fills the same `date`, so matching goes on
        // right behind it.
        matched = MatchDate(text, pos, "%m/%d/%y", date);
        break;
      case 'F':
        matched = MatchDate(text, pos, "%Y-%m-%d", date);
        break;
      case '%':
        matched = pos < text.size() && text[pos++] == '%';
        break;
    }
    if (!matched) return false;
  }
  return true;
}

std::optional<TDateTime> ParseDateAs(std::string_view text, std::string_view pattern) {
  // Zeros lie outside the ranges checked below, so a pattern that names no day, month or year
  // gives nullopt.
  Date date{0, 0, 0};
  size_t pos = 0;
  if (!MatchDate(text, pos, pattern, date) || pos != text.size()) return std::nullopt;
  // The month is checked before DaysInMonth uses it as an index. 30.02.2024 fails because that
  // month has 29 days.
  if (date.year < 1900 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return EncodeDateTime({.year = date.year, .month = date.month, .day = date.day});
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& parts) {
  const int64_t days = DaysFromCivil(parts.year, parts.month, parts.day) - kDayZero;
  const int64_t ms =
      ((parts.hour * 60LL + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond;
  // 1970-01-01 12:00 gives 25569 + 43200000 / 86400000 = 25569.5.
  return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

DateTimeParts DecodeDateTime(TDateTime value) {
  // Rounding to whole milliseconds undoes the binary fraction of EncodeDateTime.
  const int64_t total_ms = std::llround(value * kMsPerDay);
  // Date and time are split after the rounding, so a value that rounds up to midnight also moves
  // to the next date.
  const Date date = CivilFromDays(total_ms / kMsPerDay + kDayZero);
  const int ms = static_cast<int>(total_ms % kMsPerDay);
  return {.year = date.year,
          .month = date.month,
          .day = date.day,
          .hour = ms / 3'600'000,
          .minute = ms / 60'000 % 60,
          .second = ms / 1000 % 60,
          .millisecond = ms % 1000};
}

std::string DateTimeToStr(TDateTime value, const Locale& locale) {
  const DateTimeParts parts = DecodeDateTime(value);
  std::string out;
  AppendFormatted(out, locale.short_date_format, parts, locale);
  // A single millisecond past midnight is enough to show the time, even though it may read
  // 00:00:00.
  if (parts.hour != 0 || parts.minute != 0 || parts.second != 0 || parts.millisecond != 0) {
    out += ' ';
    AppendFormatted(out, locale.long_time_format, parts, locale);
  }
  return out;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value, const Locale& locale) {
  std::string out;
  AppendFormatted(out, pattern, DecodeDateTime(value), locale);
  return out;
}

std::string DateToIsoText(TDateTime value) { return FormatDateTime("%F", value, Locale{}); }

std::optional<TDateTime> ParseDate(std::string_view text, const Locale& locale) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  // ISO 8601 has fixed widths; the length rules out one-digit months and days.
  if (text.size() == 10) {
    if (auto iso = ParseDateAs(text, "%Y-%m-%d")) return iso;
  }
  // The dotted form is tried before the locale's, so 01.02.2024 is 1 February even where the short
  // date format puts the month first.
  if (auto dotted = ParseDateAs(text, "%d.%m.%Y")) return dotted;
  return ParseDateAs(text, locale.short_date_format);
}

std::optional<TDateTime> ParseMoment(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const std::optional<TDateTime> day = ParseDateAs(text.substr(0, 10), "%Y-%m-%d");
  // Ten characters are the longest text "%Y-%m-%d" can match, so requiring them forces two-digit
  // months and days here too.
  if (!day || text.size() < 10 || (text.size() > 10 && text[10] != ' ' && text[10] != 'T')) {
    return std::nullopt;
  }
  if (text.size() == 10) return day;
  // Two digits each, as "HH:MM" or "HH:MM:SS".
  const std::string_view time = text.substr(11);
  // These two lengths also keep time[at + 1] inside the text in the loop below.
  if (time.size() != 5 && time.size() != 8) return std::nullopt;
  int fields[3] = {0, 0, 0};
  // Fields start at 0, 3 and 6, those after the first behind a colon; without seconds, fields[2]
  // stays 0.
  for (size_t field = 0; field * 3 < time.size(); ++field) {
    const size_t at = field * 3;
    if ((at > 0 && time[at - 1] != ':') || time[at] < '0' || time[at] > '9' || time[at + 1] < '0' ||
        time[at + 1] > '9') {
      return std::nullopt;
    }
    fields[field] = (time[at] - '0') * 10 + (time[at + 1] - '0');
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  // `day` is a midnight, so decoding it gives the date fields with a zero time to fill in.
  DateTimeParts parts = DecodeDateTime(*day);
  parts.hour = fields[0];
  parts.minute = fields[1];
  parts.second = fields[2];
  return EncodeDateTime(parts);
}

std::string MomentText(TDateTime value) {
  return FormatDateTime("%Y-%m-%d %H:%M:%S", value, Locale{});
}

}  // namespace korvisto
