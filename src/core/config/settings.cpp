/*
 * Overlays the stored values of the settings section on a Settings object that the caller has
 * already filled. Each current value is handed to the reader as the fallback, so a missing key
 * leaves it alone. Numbers are read as floating point with the given locale and then narrowed by
 * ValueInt, with further limits for the version days and the thread count.
 */
#include "core/config/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/path_utils.h"
#include "core/config/form_state.h"

namespace korvisto {
namespace {

using schema::einstellungen::kBackuponconnect;
using schema::einstellungen::kCloseafterbackup;
using schema::einstellungen::kHash;
using schema::einstellungen::kLowpriority;
using schema::einstellungen::kPrefix;
using schema::einstellungen::kSection;
using schema::einstellungen::kSekunden;
using schema::einstellungen::kTage;
using schema::einstellungen::kThreads;
using schema::einstellungen::kVersionen;
using schema::einstellungen::kVersionstage;

// The whole part of a numeric field's value, kept within 32 bits.
int32_t ValueInt(double value) {
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // Clamping comes before the cast, which is undefined outside the 32-bit range: 3e9 gives
  // 2147483647, and 2.9 gives 2.
  return static_cast<int32_t>(std::trunc(std::clamp(value, kMin, kMax)));
}

}  // namespace

// NaN fails because it never equals itself; 0.5 and 0 fail too.
bool ValidVersionstage(double days) { return std::trunc(days) == days && days >= 1; }

void ReadSettings(const IniDocument& ini, const Locale& locale, Settings& settings) {
  if (!FormSectionPresent(ini, kSection)) return;
  settings.Sekunden = ValueInt(ini.ReadFloat(kSection, kSekunden, settings.Sekunden, locale));
  settings.Hash = ini.ReadBool(kSection, kHash, settings.Hash);
  settings.Closeafterbackup = ini.ReadBool(kSection, kCloseafterbackup, settings.Closeafterbackup);
  settings.Prefix = ini.ReadString(kSection, kPrefix, settings.Prefix);
  settings.Tage = ValueInt(ini.ReadFloat(kSection, kTage, settings.Tage, locale));
  settings.Versionen = ini.ReadString(kSection, kVersionen, settings.Versionen);
  // A missing key keeps the current value, whereas a present but unreadable one yields NaN, which
  // ValidVersionstage refuses, and so ends as the default.
  if (ini.ValueExists(kSection, kVersionstage)) {
    const double days =
        ini.ReadFloat(kSection, kVersionstage, std::numeric_limits<double>::quiet_NaN(), locale);
    settings.Versionstage =
        ValidVersionstage(days) ? ValueInt(days) : schema::einstellungen::kVersionstageDefault;
  }
  settings.Lowpriority = ini.ReadBool(kSection, kLowpriority, settings.Lowpriority);
  settings.Backuponconnect = ini.ReadBool(kSection, kBackuponconnect, settings.Backuponconnect);
  // A negative count becomes 0, the automatic choice.
  settings.Threads =
      std::max(0, ValueInt(ini.ReadFloat(kSection, kThreads, settings.Threads, locale)));
}

void ReadStoredSettings(const std::string& file, const Locale& locale, Settings& settings) {
  ReadSettings(ReadFormStateDocument(file), locale, settings);
}

std::string IgnorePrefixFrom(std::string_view prefix) {
  const std::string trimmed = Trim(prefix);
  // Returning early keeps a blank prefix empty instead of handing it on to have a delimiter
  // appended.
  if (trimmed.empty()) return {};
  return IncludeTrailingPathDelimiter(trimmed);
}

}  // namespace korvisto
