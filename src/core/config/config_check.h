// A look at a configuration file for what would surprise the one who wrote it by hand: text that
// nothing reads, values that read otherwise than they look, and folders that a backup would
// refuse or miss. Nothing is changed.
#pragma once

#include <string>
#include <vector>

#include "core/base/locale_formats.h"
#include "core/config/ini_document.h"

namespace korvisto {

struct ConfigFinding {
  int line = 0;  // the line of the file it is about, from 1; 0 for the file as a whole
  std::string message;
};

// The findings for `ini`, the content of the file ini.path(), ordered by line:
// - sections and keys that nothing reads (config_schema.h lists every key), lines without "=",
//   a key listed twice (the first value counts);
// - [Verzeichnisse]: a missing section, a missing Anzahl, one that is no number, below 0 or
//   above kMaxJobRows; row keys beyond Anzahl; rows without folder; folders that are no
//   absolute path (nor "~/…"); folders of included rows that do not exist; an exclude value
//   other than "Yes" that looks meant ("yes", "true", "1", "on", "ja"); a blank or relative
//   target folder, or one inside the folder of an included row (and not below an excluded one);
// - [Backup] Datum that is no date; settings without SektionVorhanden=1, or with a number that
//   does not read as one; a versions folder that backup and clean refuse
//   (VersionsFolderProblem);
// - a file without the write marker while its ".bak" copy exists, which the window program
//   would put in its place.
// "~/" stands for `home`. Folders are looked at through the platform layer, links followed.
std::vector<ConfigFinding> CheckConfiguration(const IniDocument& ini, const std::string& home,
                                              const Locale& locale);

}  // namespace korvisto
