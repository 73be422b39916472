/*
 * Reads and writes the backup date of a configuration file; each call loads the document afresh,
 * so neither function sees a state remembered from the other.
 */
#include "core/backup_date.h"

#include "core/config_schema.h"
#include "core/ini_document.h"

namespace korvisto {

TDateTime ReadBackupDate(const std::string& file, TDateTime now, const Locale& locale) {
  return IniDocument::Load(file).ReadDate(schema::backup::kSection, schema::backup::kDatum, now,
                                          locale);
}

void WriteBackupDate(const std::string& file, TDateTime date) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteDate(schema::backup::kSection, schema::backup::kDatum, date);
  ini.UpdateFile();
}

}  // namespace korvisto
