// The date of the last backup, [Backup] Datum of the default configuration file: written by the
// Backup command, read at start by the window program and by korvisto-cli's --if-due.
#pragma once

#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale.h"

namespace korvisto {

// The date of the last backup stored in `file`, read in ISO form, as dd.mm.yyyy or in the
// locale's short date; nullopt when the file has none or the value is not a date: no backup is
// known, so one is due. Throws FileError when the file exists but cannot be read.
std::optional<TDateTime> ReadBackupDate(const std::string& file, const Locale& locale);

// What stands for the date of the last backup when none is known: a day long past, so that a
// backup is due whatever the interval.
inline constexpr TDateTime kNoBackupYet = 0;

// Stores the date part of `date` as the date of the last backup in `file`, which keeps its other
// sections and keys. Throws FileError.
void WriteBackupDate(const std::string& file, TDateTime date);

}  // namespace korvisto
