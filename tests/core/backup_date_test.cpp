/*
 * Checks how the moment and the drives of the last backup are kept in the [Backup] section of an
 * INI file. Each case works on a file in its own temporary folder, written as text or by
 * WriteBackupDate and then read back. ReadBackupDate yields the day alone, ReadBackupMoment adds
 * the time of day, and ReadBackupDrives returns the file systems, each of which may be absent.
 */
#include "core/config/backup_date.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A missing file, an empty value and an unreadable one all give no date instead of an error. The
// key counts only inside [Backup]: the same Datum under [Verzeichnisse] is not taken.
TEST(BackupDate, ReadTakesTheStoredDateOrNone) {
  const TDateTime stored = EncodeDateTime({.year = 2026, .month = 12, .day = 15});
  const std::optional<TDateTime> none;
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    std::optional<TDateTime> expected;
  } cases[] = {
      {"ISO", "[Backup]\nDatum=2026-12-15\n", stored},
      {"dd.mm.yyyy", "[Backup]\nDatum=15.12.2026\n", stored},
      {"the locale's short date", "[Backup]\nDatum=12/15/26\n", stored},
      {"names in other case, blanks", "[BACKUP]\ndatum = 2026-12-15 \n", stored},
      {"not a date", "[Backup]\nDatum=soon\n", none},
      {"empty", "[Backup]\nDatum=\n", none},
      {"no key", "[Backup]\n[Verzeichnisse]\nDatum=2026-12-15\n", none},
      {"no file", nullptr, none},
  };
  // Month first with slashes, so the ISO and the dotted rows show that those forms are read
  // whatever the locale says.
  Locale locale;
  locale.short_date_format = "%m/%d/%y";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir / "korvisto.ini";
    if (c.file != nullptr) WriteFile(file, c.file);
    EXPECT_EQ(ReadBackupDate(file, locale), c.expected);
  }
}

// Datum is replaced where it stands, and the missing Uhrzeit goes to the end of its section,
// before the blank line. Comparing the whole text also catches a lost foreign key or a changed
// line end.
TEST(BackupDate, WriteStoresTheDateAsIsoAndKeepsTheRestOfTheFile) {
  TempDir dir;
  const std::string file = dir / "korvisto.ini";
  WriteFile(file,
            "[Verzeichnisse]\r\nAnzahl=0\r\n\r\n[Backup]\r\nDatum=01.01.2000\r\nOther=x\r\n\r\n");
  const TDateTime date =
      EncodeDateTime({.year = 2026, .month = 12, .day = 15, .hour = 23, .minute = 59});
  WriteBackupDate(file, date);
  EXPECT_EQ(ReadFile(file),
            "[Verzeichnisse]\r\nAnzahl=0\r\n\r\n[Backup]\r\nDatum=2026-12-15\r\nOther=x\r\n"
            "Uhrzeit=23:59:00\r\n\r\n");
  // The day comes back as midnight although 23:59 was stored with it.
  EXPECT_EQ(ReadBackupDate(file, Locale{}), EncodeDateTime({.year = 2026, .month = 12, .day = 15}));

  // A file that does not exist yet is created with just this section.
  const std::string fresh = dir / "new.ini";
  WriteBackupDate(fresh, date);
  EXPECT_EQ(ReadFile(fresh), "[Backup]\r\nDatum=2026-12-15\r\nUhrzeit=23:59:00\r\n\r\n");
  EXPECT_EQ(ReadBackupMoment(fresh, Locale{}), date);
}

// The time is optional and the date is not: a missing, malformed or impossible time falls back to
// midnight, and "09:14:05x" is refused whole rather than read up to the x.
TEST(BackupDate, TheMomentAddsTheStoredTimeOfDayToTheDate) {
  const TDateTime day = EncodeDateTime({.year = 2026, .month = 12, .day = 15});
  struct Case {
    const char* name;
    const char* file;
    std::optional<TDateTime> expected;
  } cases[] = {
      {"date and time", "[Backup]\nDatum=2026-12-15\nUhrzeit=09:14:05\n",
       EncodeDateTime(
           {.year = 2026, .month = 12, .day = 15, .hour = 9, .minute = 14, .second = 5})},
      {"no time", "[Backup]\nDatum=2026-12-15\n", day},
      {"not a time", "[Backup]\nDatum=2026-12-15\nUhrzeit=soon\n", day},
      {"an impossible time", "[Backup]\nDatum=2026-12-15\nUhrzeit=25:00:00\n", day},
      {"more after the time", "[Backup]\nDatum=2026-12-15\nUhrzeit=09:14:05x\n", day},
      {"a time without a date", "[Backup]\nUhrzeit=09:14:05\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir / "korvisto.ini";
    WriteFile(file, c.file);
    EXPECT_EQ(ReadBackupMoment(file, Locale{}), c.expected);
  }
}

// The file systems of the last backup are kept beside its date; a file from before they were
// kept loads with none, and a backup without versions blanks the versions' record.
TEST(BackupDate, TheDrivesOfTheLastBackupAreKeptWithTheDate) {
  TempDir dir;
  const std::string file = dir / "korvisto.ini";
  WriteFile(file, "[Backup]\nDatum=2026-12-15\n");
  const BackupDrives old = ReadBackupDrives(file);
  EXPECT_FALSE(old.target);
  EXPECT_FALSE(old.versions);
  EXPECT_EQ(ReadBackupDate(file, Locale{}), EncodeDateTime({.year = 2026, .month = 12, .day = 15}));

  const TDateTime date = EncodeDateTime({.year = 2027, .month = 1, .day = 2});
  // A blank in the mount point and an equals sign in the id must both survive the round trip
  // through a key=value line.
  WriteBackupDate(file, date,
                  {FileSystemIdentity{"/mnt/usb", "UUID=1234"},
                   FileSystemIdentity{"/media/My Disk", "dev=8:33"}});
  const BackupDrives both = ReadBackupDrives(file);
  ASSERT_TRUE(both.target);
  EXPECT_EQ(both.target->mount_point, "/mnt/usb");
  EXPECT_EQ(both.target->id, "UUID=1234");
  ASSERT_TRUE(both.versions);
  EXPECT_EQ(both.versions->mount_point, "/media/My Disk");
  EXPECT_EQ(both.versions->id, "dev=8:33");
  EXPECT_EQ(ReadBackupDate(file, Locale{}), date);

  // Writing no versions drive over a stored one must remove it, or the next read would report
  // /media/My Disk for a backup that kept no versions.
  WriteBackupDate(file, date, {FileSystemIdentity{"/mnt/usb", "UUID=1234"}, std::nullopt});
  EXPECT_TRUE(ReadBackupDrives(file).target);
  EXPECT_FALSE(ReadBackupDrives(file).versions);
}

}  // namespace
}  // namespace korvisto
