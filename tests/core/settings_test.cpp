/*
 * Checks how settings are read from the dialog's INI section, both from a parsed document and from
 * a stored file with its copy, and how the ignore prefix is normalised. Both reading tests start
 * from the values of Before() and pass them in to be overwritten, so a value that was not taken
 * shows up as the one held before. The tables hold one case per row, and SCOPED_TRACE names the
 * row in a failure.
 */
#include "core/config/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Compares field by field so that a failure names the field that differs. A field added to
// Settings needs a line here too, or the table test passes without looking at it.
void ExpectSettings(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(actual.Sekunden, expected.Sekunden);
  EXPECT_EQ(actual.Hash, expected.Hash);
  EXPECT_EQ(actual.Closeafterbackup, expected.Closeafterbackup);
  EXPECT_EQ(actual.Prefix, expected.Prefix);
  EXPECT_EQ(actual.Tage, expected.Tage);
  EXPECT_EQ(actual.Versionen, expected.Versionen);
  EXPECT_EQ(actual.Versionstage, expected.Versionstage);
}

// The values a reader holds before it reads a file: none of them is a design value, so a test
// sees whether a value was taken or kept.
Settings Before() { return {3, true, false, "kept", 2, "/kept/versions", 4}; }

// Expected values stand in the order Sekunden, Hash, Closeafterbackup, Prefix, Tage, Versionen,
// Versionstage. Without a readable SektionVorhanden=1 in the section itself nothing is taken. With
// it each key counts alone: a missing or unreadable one keeps the value held, except that
// versionstage falls back to 30 when it is present but is not a whole number from 1.
TEST(Settings, ReadTakesTheSectionOnlyWhenTheDialogWroteIt) {
  struct Case {
    const char* name;
    const char* file;
    Settings expected;
  } cases[] = {
      {"stored by the dialog",
       "[Einstellungenformular]\nSektionVorhanden=1\nstartminuten=0\nSekunden=25\ntage=7\n"
       "ausfuehrlich=0\ncloseafterbackup=1\nprefix=/home/anna\nHash=1\nversionen=/mnt/v\n"
       "versionstage=14\n",
       {25, true, true, "/home/anna", 7, "/mnt/v", 14}},
      {"keys in other case, fraction cut",
       "[EINSTELLUNGENFORMULAR]\nsektionvorhanden=1\nSEKUNDEN=10,9\nhash=0\nTAGE=3,5\n"
       "VERSIONSTAGE=60\n",
       {10, false, false, "kept", 3, "/kept/versions", 60}},
      {"days of versions that are no whole number from 1 count as the default",
       "[Einstellungenformular]\nSektionVorhanden=1\nversionstage=60,5\n",
       {3, true, false, "kept", 2, "/kept/versions", 30}},
      {"no days of versions count as the default, not as none",
       "[Einstellungenformular]\nSektionVorhanden=1\nversionstage=0\n",
       {3, true, false, "kept", 2, "/kept/versions", 30}},
      {"negative days of versions count as the default, not as none",
       "[Einstellungenformular]\nSektionVorhanden=1\nversionstage=-1\n",
       {3, true, false, "kept", 2, "/kept/versions", 30}},
      {"days of versions beyond 32 bits are kept as long as they can be",
       "[Einstellungenformular]\nSektionVorhanden=1\nversionstage=1e30\n",
       {3, true, false, "kept", 2, "/kept/versions", 2147483647}},
      {"present, values missing", "[Einstellungenformular]\nSektionVorhanden=1\n", Before()},
      {"present, values unreadable",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=ten\nHash=x\ntage=\n"
       "versionstage=a month\n",
       {3, true, false, "kept", 2, "/kept/versions", 30}},
      {"present, an empty prefix is a value",
       "[Einstellungenformular]\nSektionVorhanden=1\nprefix=\n",
       {3, true, false, "", 2, "/kept/versions", 4}},
      {"present, an empty versions folder turns versions off",
       "[Einstellungenformular]\nSektionVorhanden=1\nversionen=\n",
       {3, true, false, "kept", 2, "", 4}},
      {"values without SektionVorhanden",
       "[Einstellungenformular]\nSekunden=25\nHash=0\ncloseafterbackup=1\nprefix=/p\ntage=9\n",
       Before()},
      {"SektionVorhanden=0", "[Einstellungenformular]\nSektionVorhanden=0\nSekunden=25\ntage=9\n",
       Before()},
      {"SektionVorhanden unreadable",
       "[Einstellungenformular]\nSektionVorhanden=yes\nSekunden=25\ntage=9\n", Before()},
      {"SektionVorhanden of another dialog",
       "[SelectiveRestoreForm]\nSektionVorhanden=1\n[Einstellungenformular]\nSekunden=25\n",
       Before()},
      {"other sections do not count", "[Other]\nSektionVorhanden=1\nSekunden=99\ntage=1\n",
       Before()},
      {"no section", "[Backup]\nDatum=2026-12-15\n", Before()},
  };
  // With the comma as decimal separator SEKUNDEN=10,9 is a number and is cut to 10, and TAGE=3,5
  // becomes 3. versionstage=60,5 is a number as well but is not cut to 60: it gives the default.
  Locale locale;
  locale.decimal_separator = ',';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each row, because ReadSettings changes its argument in place and a value left
    // from the row before could hide one that was not read.
    Settings settings = Before();
    ReadSettings(IniDocument::Parse(c.file), locale, settings);
    ExpectSettings(settings, c.expected);
  }
}

// The window program's dialog restores a file without the write marker from its ".bak" copy
// before it reads; korvisto-cli must take the same values without writing anything.
TEST(Settings, ReadStoredTakesWhatTheDialogWouldLoadAndChangesNoFile) {
  // The two complete files differ in Sekunden alone, so the number read tells which one was used;
  // 3, the value of Before(), means that neither gave one. The [Check] section is the write marker
  // the case names speak of.
  const std::string stored_25 =
      "[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=25\r\n\r\n"
      "[Check]\r\nWroteSuccesful=1\r\n\r\n";
  const std::string stored_40 =
      "[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=40\r\n\r\n"
      "[Check]\r\nWroteSuccesful=1\r\n\r\n";
  // Holds the same setting as stored_25 but stops before the [Check] section, as a file does whose
  // writing was broken off.
  const std::string cut_short = "[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=25\r\n";
  // A folder in the copy's place cannot be read as a file.
  constexpr const char* kFolder = "(a folder)";
  // The last row shows that the copy wins over an unmarked file even when it has no settings
  // section: Sekunden stays 3 instead of becoming the 25 that the file holds.
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    const char* bak;   // nullptr: no copy
    int32_t expected;
  } cases[] = {
      {"marker: the file, the copy is not read", stored_25.c_str(), stored_40.c_str(), 25},
      {"no marker: the copy", cut_short.c_str(), stored_40.c_str(), 40},
      {"no marker, no copy: the file", cut_short.c_str(), nullptr, 25},
      {"no marker, unreadable copy: the file", cut_short.c_str(), kFolder, 25},
      {"no file: the copy", nullptr, stored_40.c_str(), 40},
      {"no file, no copy: nothing", nullptr, nullptr, 3},
      {"no marker, copy without the section", cut_short.c_str(), "[Check]\nWroteSuccesful=1\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir / "korvisto.ini";
    const std::string bak = dir / "korvisto.bak";
    if (c.file != nullptr) WriteFile(file, c.file);
    // This compares addresses, not text. It works because the table row holds the pointer kFolder
    // itself; the same words typed again in a row need not match.
    if (c.bak == kFolder) {
      std::filesystem::create_directory(bak);
    } else if (c.bak != nullptr) {
      WriteFile(bak, c.bak);
    }
    Settings settings = Before();
    ReadStoredSettings(file, Locale{}, settings);
    EXPECT_EQ(settings.Sekunden, c.expected);
    // A file that was missing must still be missing: taking the values from the copy must not put
    // the copy in the file's place.
    EXPECT_EQ(std::filesystem::exists(file), c.file != nullptr);
    if (c.file != nullptr) {
      EXPECT_EQ(ReadFile(file), c.file);
    }
    if (c.bak != nullptr && c.bak != kFolder) {
      EXPECT_EQ(ReadFile(bak), c.bak);
    }
    // Counting the entries also catches a temporary or lock file left behind. A file and a copy
    // make 2, and a folder in the copy's place counts as one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              (c.file != nullptr) + (c.bak != nullptr));
  }
}

// Spaces and tabs around the text go first, then a slash is added where none ends it. Blanks alone
// give an empty prefix and not "/", which every absolute path starts with.
TEST(Settings, IgnorePrefixIsTrimmedAndEndsInADelimiter) {
  EXPECT_EQ(IgnorePrefixFrom(""), "");
  EXPECT_EQ(IgnorePrefixFrom(" \t "), "");
  EXPECT_EQ(IgnorePrefixFrom("  /home/anna  "), "/home/anna/");
  EXPECT_EQ(IgnorePrefixFrom("/"), "/");
  EXPECT_EQ(IgnorePrefixFrom("/srv/data/"), "/srv/data/");
}

}  // namespace
}  // namespace korvisto
