/*
 * Moves one date between callers and the INI file, loading the whole document afresh on each call
 * and keeping no state.
 */
#include "core/config/backup_date.h"

#include <cmath>
#include <limits>

#include "core/config/config_schema.h"
#include "core/config/ini_document.h"

namespace korvisto {

std::optional<TDateTime> ReadBackupDate(const std::string& file, const Locale& locale) {
  // NaN equals no date, so it can mark absence where 0, a valid TDateTime, could not.
  constexpr TDateTime kNone = std::numeric_limits<TDateTime>::quiet_NaN();
  const TDateTime date = IniDocument::Load(file).ReadDate(schema::backup::kSection,
                                                          schema::backup::kDatum, kNone, locale);
  if (std::isnan(date)) return std::nullopt;
  return date;
}

void WriteBackupDate(const std::string& file, TDateTime date) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteDate(schema::backup::kSection, schema::backup::kDatum, date);
  ini.UpdateFile();
}

}  // namespace korvisto
