// The user's date, time and number formats.
//
// A Locale is a plain value: the program reads it once from the environment
// (LocaleFromEnvironment, platform/system_locale.h), tests build one explicitly, so nothing depends
// on the locale of the process that runs them.
#pragma once

#include <string>

namespace korvisto {

struct Locale {
  // strftime-style patterns; the conversions of date_time.h understand %d %e %m %y %Y %H %I %M
  // %S %p %T %R %r %D %F and %%.
  std::string short_date_format = "%d.%m.%Y";
  std::string long_time_format = "%H:%M:%S";
  std::string am = "AM";
  std::string pm = "PM";
  char decimal_separator = '.';
  // Whether someone chose these formats; false for the C library's own (the C and POSIX
  // locales), whose dates (01/11/27) no reader expects. Files and the run log keep the formats
  // either way, as they have always been written; what is shown to a person may use ISO 8601.
  bool chosen = true;
};

}  // namespace korvisto
