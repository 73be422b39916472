#include "core/platform/system_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace korvisto {
namespace {

// Whether the environment selects the C library's own formats for dates: the first of LC_ALL,
// LC_TIME and LANG that is set and not empty names C, POSIX or C.codeset, or none is set.
bool DatesInTheCLocale() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale = value;
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
  }
  return true;
}

}  // namespace

Locale LocaleFromEnvironment() {
  Locale result;
  result.chosen = !DatesInTheCLocale();
  locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    result.chosen = false;
    loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (loc == static_cast<locale_t>(nullptr)) return result;
  auto text = [loc](nl_item item) { return std::string(nl_langinfo_l(item, loc)); };
  if (const std::string date = text(D_FMT); !date.empty()) result.short_date_format = date;
  if (const std::string time = text(T_FMT); !time.empty()) result.long_time_format = time;
  result.am = text(AM_STR);
  result.pm = text(PM_STR);
  if (const std::string radix = text(RADIXCHAR); radix.size() == 1) {
    result.decimal_separator = radix[0];
  }
  freelocale(loc);
  return result;
}

}  // namespace korvisto
