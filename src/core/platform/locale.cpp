/*
 * Reads the user's date, time and number formats through a locale object of its own, trying "C"
 * when the environment's locale cannot be loaded; an empty format keeps Locale's default.
 */
#include "core/platform/locale.h"

#include <langinfo.h>
#include <locale.h>

namespace korvisto {

Locale LocaleFromEnvironment() {
  Locale result;
  locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (loc == static_cast<locale_t>(nullptr)) return result;
  auto text = [loc](nl_item item) { return std::string(nl_langinfo_l(item, loc)); };
  if (const std::string date = text(D_FMT); !date.empty()) result.short_date_format = date;
  if (const std::string time = text(T_FMT); !time.empty()) result.long_time_format = time;
  result.am = text(AM_STR);
  result.pm = text(PM_STR);
  // A separator of several bytes, as UTF-8 locales can have, keeps the default: radix[0] would be
  // a fragment.
  if (const std::string radix = text(RADIXCHAR); radix.size() == 1) {
    result.decimal_separator = radix[0];
  }
  freelocale(loc);
  return result;
}

}  // namespace korvisto
