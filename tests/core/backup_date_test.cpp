/*
 * Checks how the date of the last backup is read from and written to the Datum key of the [Backup]
 * section. Reading accepts several notations and gives no value for anything else, while writing
 * uses one fixed form and leaves the other lines alone.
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

// ISO and dd.mm.yyyy are understood even though the locale set below has another format. Section
// and key names ignore case, and a Datum in another section does not count.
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

// The time of day is lost on the way: 23:59 on the 15th is stored as 2026-12-15 and read back as
// midnight. The old value's dd.mm.yyyy form turns into ISO.
TEST(BackupDate, WriteStoresTheDateAsIsoAndKeepsTheRestOfTheFile) {
  TempDir dir;
  const std::string file = dir / "korvisto.ini";
  WriteFile(file,
            "[Verzeichnisse]\r\nAnzahl=0\r\n\r\n[Backup]\r\nDatum=01.01.2000\r\nOther=x\r\n\r\n");
  const TDateTime date =
      EncodeDateTime({.year = 2026, .month = 12, .day = 15, .hour = 23, .minute = 59});
  WriteBackupDate(file, date);
  EXPECT_EQ(ReadFile(file),
            "[Verzeichnisse]\r\nAnzahl=0\r\n\r\n[Backup]\r\nDatum=2026-12-15\r\nOther=x\r\n\r\n");
  EXPECT_EQ(ReadBackupDate(file, Locale{}), EncodeDateTime({.year = 2026, .month = 12, .day = 15}));

  // A file that does not exist yet is created with just this section.
  const std::string fresh = dir / "new.ini";
  WriteBackupDate(fresh, date);
  EXPECT_EQ(ReadFile(fresh), "[Backup]\r\nDatum=2026-12-15\r\n\r\n");
}

}  // namespace
}  // namespace korvisto
