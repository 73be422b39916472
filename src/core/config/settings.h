// The values of the settings dialog that scans and runs read when a command starts, and how
// korvisto-cli reads them from a configuration file the way the window program's dialog loads
// them. Key names and defaults: config_schema.h (schema::einstellungen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/locale_formats.h"
#include "core/config/config_schema.h"
#include "core/config/ini_document.h"

namespace korvisto {

struct Settings {
  // pause in milliseconds after each copied file and per folder
  int32_t Sekunden = schema::einstellungen::kSekundenDefault;
  // content check by digest
  bool Hash = schema::einstellungen::kHashDefault;
  // close the program when a backup has finished
  bool Closeafterbackup = schema::einstellungen::kCloseafterbackupDefault;
  // leading folder part left out of target paths, as typed
  std::string Prefix{schema::einstellungen::kPrefixDefault};
  // days between two backups of the automatic mode
  int32_t Tage = schema::einstellungen::kTageDefault;
  // the folder that keeps replaced and deleted backup files, as typed; blank: none are kept
  std::string Versionen{schema::einstellungen::kVersionenDefault};
  // days after which a run's kept files are deleted
  int32_t Versionstage = schema::einstellungen::kVersionstageDefault;
  // unattended runs lower their CPU and I/O priority (process_priority.h)
  bool Lowpriority = schema::einstellungen::kLowpriorityDefault;
  // the running program backs up when the target's drive comes and a backup is due
  // (target_arrival.h)
  bool Backuponconnect = schema::einstellungen::kBackuponconnectDefault;
  // threads that make a run's copies; 0: as the machine suggests (ChooseCopyThreads)
  int32_t Threads = schema::einstellungen::kThreadsDefault;
};

// Whether `days` may stand for the days that versions are kept: a whole number of at least 1.
// Fewer would let a backup prune the very versions it has just kept.
bool ValidVersionstage(double days);

// When the settings section of `ini` says the dialog wrote it (SektionVorhanden, see
// FormSectionPresent), takes over each value that the section holds, a number stored with a
// fraction cut to its whole part; values the section lacks, or cannot be read, stay as they
// are, except the days of versions: a value there that ValidVersionstage refuses counts as the
// default, and a huge one as the largest 32-bit number. Without that mark nothing changes, as in
// the window program's dialog.
void ReadSettings(const IniDocument& ini, const Locale& locale, Settings& settings);

// ReadSettings of what the window program's dialog would load from `file`
// (ReadFormStateDocument: a file without the write marker is read from its ".bak" copy); no file
// is changed. Throws FileError when `file` exists but cannot be read.
void ReadStoredSettings(const std::string& file, const Locale& locale, Settings& settings);

// `prefix` without surrounding blanks and control characters, with a trailing delimiter
// appended; "" when nothing is left.
std::string IgnorePrefixFrom(std::string_view prefix);

}  // namespace korvisto
