#include "core/config/backup_date.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "core/config/config_schema.h"
#include "core/config/ini_document.h"

namespace korvisto {
namespace {

// The keys of one recorded file system: its mount point and its identity.
struct DriveKeys {
  std::string_view mount_point;
  std::string_view id;
};
constexpr DriveKeys kTargetKeys{schema::backup::kLaufwerk, schema::backup::kDateisystem};
constexpr DriveKeys kVersionsKeys{schema::backup::kVersionenLaufwerk,
                                  schema::backup::kVersionenDateisystem};

std::optional<FileSystemIdentity> ReadDrive(const IniDocument& ini, DriveKeys keys) {
  FileSystemIdentity drive{ini.ReadString(schema::backup::kSection, keys.mount_point, ""),
                           ini.ReadString(schema::backup::kSection, keys.id, "")};
  if (drive.mount_point.empty()) return std::nullopt;
  return drive;
}

// Writes `drive`, or blanks a record that is there when there is none.
void WriteDrive(IniDocument& ini, DriveKeys keys, const std::optional<FileSystemIdentity>& drive) {
  for (const auto& [key, value] : {std::pair{keys.mount_point, drive ? drive->mount_point : ""},
                                   std::pair{keys.id, drive ? drive->id : ""}}) {
    if (!value.empty() || ini.ValueExists(schema::backup::kSection, key)) {
      ini.WriteString(schema::backup::kSection, key, value);
    }
  }
}

}  // namespace

std::optional<TDateTime> ReadBackupDate(const std::string& file, const Locale& locale) {
  constexpr TDateTime kNone = std::numeric_limits<TDateTime>::quiet_NaN();
  const TDateTime date = IniDocument::Load(file).ReadDate(schema::backup::kSection,
                                                          schema::backup::kDatum, kNone, locale);
  if (std::isnan(date)) return std::nullopt;
  return date;
}

BackupDrives ReadBackupDrives(const std::string& file) {
  const IniDocument ini = IniDocument::Load(file);
  return {ReadDrive(ini, kTargetKeys), ReadDrive(ini, kVersionsKeys)};
}

void WriteBackupDate(const std::string& file, TDateTime date, const BackupDrives& drives) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteDate(schema::backup::kSection, schema::backup::kDatum, date);
  WriteDrive(ini, kTargetKeys, drives.target);
  WriteDrive(ini, kVersionsKeys, drives.versions);
  ini.UpdateFile();
}

}  // namespace korvisto
