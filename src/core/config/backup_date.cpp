/*
 * Keeps the record of the last backup in one section of an INI file, with the date, the time of
 * day and the two file systems under keys of their own. Reading the moment starts from reading the
 * date, so a time without a usable date counts for nothing. The readers load the file anew on each
 * call; the writer loads it, changes the record and saves once at the end.
 */
#include "core/config/backup_date.h"

#include <cmath>
#include <cstdio>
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

// The mount point decides whether there is a record: an identity alone gives nullopt, a mount
// point alone gives a drive with an empty id.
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
    // An empty value is written only over a key that exists. Without the blanking, ReadDrive would
    // go on returning the drive of an earlier backup; without the condition, a file that never had
    // a record would gain empty keys.
    if (!value.empty() || ini.ValueExists(schema::backup::kSection, key)) {
      ini.WriteString(schema::backup::kSection, key, value);
    }
  }
}

}  // namespace

std::optional<TDateTime> ReadBackupDate(const std::string& file, const Locale& locale) {
  // NaN equals no real date, not even day 0, so it marks both a missing and an unreadable value.
  // It has to be tested with isnan, because it does not compare equal to itself.
  constexpr TDateTime kNone = std::numeric_limits<TDateTime>::quiet_NaN();
  const TDateTime date = IniDocument::Load(file).ReadDate(schema::backup::kSection,
                                                          schema::backup::kDatum, kNone, locale);
  if (std::isnan(date)) return std::nullopt;
  return date;
}

std::optional<TDateTime> ReadBackupMoment(const std::string& file, const Locale& locale) {
  const std::optional<TDateTime> date = ReadBackupDate(file, locale);
  if (!date) return std::nullopt;
  const std::string time =
      IniDocument::Load(file).ReadString(schema::backup::kSection, schema::backup::kUhrzeit, "");
  int hour = 0;
  int minute = 0;
  int second = 0;
  char rest = 0;
  // Exactly 3 conversions mean three numbers and nothing after them: "12:30" gives 2 and
  // "12:30:45x" gives 4. %2d also takes a sign, so "-1:00:00" converts and needs the tests below
  // 0.
  if (std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &rest) != 3 ||
      hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
    return date;
  }
  DateTimeParts parts = DecodeDateTime(*date);
  parts.hour = hour;
  parts.minute = minute;
  parts.second = second;
  parts.millisecond = 0;
  return EncodeDateTime(parts);
}

BackupDrives ReadBackupDrives(const std::string& file) {
  const IniDocument ini = IniDocument::Load(file);
  return {ReadDrive(ini, kTargetKeys), ReadDrive(ini, kVersionsKeys)};
}

void WriteBackupDate(const std::string& file, TDateTime date, const BackupDrives& drives) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteDate(schema::backup::kSection, schema::backup::kDatum, date);
  // Two digits for each field, as in "07:05:09", fit the %2d fields that ReadBackupMoment scans.
  ini.WriteString(schema::backup::kSection, schema::backup::kUhrzeit,
                  FormatDateTime("%H:%M:%S", date, Locale{}));
  WriteDrive(ini, kTargetKeys, drives.target);
  WriteDrive(ini, kVersionsKeys, drives.versions);
  ini.UpdateFile();
}

}  // namespace korvisto
