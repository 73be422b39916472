// The values of the settings dialog that scans and runs read when a command starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ini_document.h"
#include "core/platform/locale.h"

namespace korvisto {

// The INI section in which the settings dialog keeps its values.
inline constexpr std::string_view kSettingsSection = "Einstellungenformular";

struct Settings {
  int32_t Sekunden = 10;          // pause in milliseconds after each copied file and per folder
  bool Hash = false;              // content check by digest
  bool Closeafterbackup = false;  // close the program when a backup has finished
  std::string Prefix;             // leading folder part left out of target paths, as typed
  int32_t Tage = 7;               // days between two backups of the automatic mode
};

// Takes over each value that the settings section of `ini` holds ("Sekunden", "Hash",
// "closeafterbackup", "prefix", "tage"; a number stored with a fraction is cut to its whole part);
// values the section lacks, or cannot be read, stay as they are.
void ReadSettings(const IniDocument& ini, const Locale& locale, Settings& settings);

// `prefix` without surrounding blanks and control characters, with a trailing delimiter
// appended; "" when nothing is left.
std::string IgnorePrefixFrom(std::string_view prefix);

}  // namespace korvisto
