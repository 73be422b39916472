// The date of the last backup, [Backup] Datum of the default configuration file: written by the
// Backup command, read at start by the window program and by korvisto-cli's --if-due. Beside it
// the file systems that backup wrote to, so that a later run can tell that the drive of the
// target folder is not mounted (folder_presence.h).
#pragma once

#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/platform/mount_points.h"

namespace korvisto {

// The date of the last backup stored in `file`, read in ISO form, as dd.mm.yyyy or in the
// locale's short date; nullopt when the file has none or the value is not a date: no backup is
// known, so one is due. Throws FileError when the file exists but cannot be read.
std::optional<TDateTime> ReadBackupDate(const std::string& file, const Locale& locale);

// The date and time of the last backup stored in `file`, for showing it: the date as
// ReadBackupDate reads it, with the time of day that WriteBackupDate stores beside it; the date
// alone (midnight) when the time is missing or not a time. Throws as ReadBackupDate.
std::optional<TDateTime> ReadBackupMoment(const std::string& file, const Locale& locale);

// What stands for the date of the last backup when none is known: a day long past, so that a
// backup is due whatever the interval.
inline constexpr TDateTime kNoBackupYet = 0;

// The file systems that held the target folder and the versions folder at the last backup.
struct BackupDrives {
  std::optional<FileSystemIdentity> target;
  std::optional<FileSystemIdentity> versions;  // nullopt also when no versions were kept
};

// The file systems recorded in `file` with the date of the last backup; none where the file has
// no record (it was written before they were kept, or there is no backup yet). Throws FileError
// when the file exists but cannot be read.
BackupDrives ReadBackupDrives(const std::string& file);

// Stores the date part of `date` as the date of the last backup in `file` and its time of day
// beside it, with `drives` in place of the file systems recorded before; the file keeps its other
// sections and keys. Throws FileError.
void WriteBackupDate(const std::string& file, TDateTime date, const BackupDrives& drives = {});

}  // namespace korvisto
