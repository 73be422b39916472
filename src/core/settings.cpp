/*
 * Fills a caller-owned struct from one section of an INI document and turns a typed folder prefix
 * into a form that ends in a delimiter. The struct's current values are the fallback of each read,
 * so defaults must be in it beforehand.
 */
#include "core/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/path_utils.h"

namespace korvisto {
namespace {

// The whole part of a numeric field's value, kept within 32 bits.
int32_t ValueInt(double value) {
  // NaN has to go first: clamp passes it through, and casting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // 3e9 gives 2147483647, and -2.7 gives -2.
  return static_cast<int32_t>(std::trunc(std::clamp(value, kMin, kMax)));
}

}  // namespace

void ReadSettings(const IniDocument& ini, const Locale& locale, Settings& settings) {
  settings.Sekunden =
      ValueInt(ini.ReadFloat(kSettingsSection, "Sekunden", settings.Sekunden, locale));
  settings.Hash = ini.ReadBool(kSettingsSection, "Hash", settings.Hash);
  settings.Closeafterbackup =
      ini.ReadBool(kSettingsSection, "closeafterbackup", settings.Closeafterbackup);
  settings.Prefix = ini.ReadString(kSettingsSection, "prefix", settings.Prefix);
  settings.Tage = ValueInt(ini.ReadFloat(kSettingsSection, "tage", settings.Tage, locale));
}

std::string IgnorePrefixFrom(std::string_view prefix) {
  const std::string trimmed = Trim(prefix);
  if (trimmed.empty()) return {};
  return IncludeTrailingPathDelimiter(trimmed);
}

}  // namespace korvisto
