// Date-time values as the program stores and shows them.
//
// A TDateTime counts days since 1899-12-30 00:00 local time; its fraction is the time of day.
// Values from the file system carry millisecond resolution.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/locale_formats.h"

namespace korvisto {

using TDateTime = double;

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

TDateTime EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// The date in the short date format and, unless the time is exactly midnight, a blank and the
// time in the long time format.
std::string DateTimeToStr(TDateTime value, const Locale& locale);

// Formats `value` with a strftime-style pattern of the kinds Locale lists.
std::string FormatDateTime(std::string_view pattern, TDateTime value, const Locale& locale);

// The date part as ISO 8601 (2026-12-15): the form in which dates are stored in files.
std::string DateToIsoText(TDateTime value);

// A stored date: ISO 8601 (yyyy-mm-dd), dd.mm.yyyy, or the locale's short date format.
// Surrounding blanks are ignored; anything else, or an impossible date, gives nullopt.
std::optional<TDateTime> ParseDate(std::string_view text, const Locale& locale);

// A moment as a user types it, in local time: "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" (a "T"
// may stand for the blank) or "YYYY-MM-DD", which is the day's first moment. Surrounding blanks
// are ignored; anything else, or an impossible date or time, gives nullopt.
std::optional<TDateTime> ParseMoment(std::string_view text);

// `value` as ParseMoment reads it back: "YYYY-MM-DD HH:MM:SS", the milliseconds cut off.
std::string MomentText(TDateTime value);

}  // namespace korvisto
