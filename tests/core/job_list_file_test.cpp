/*
 * INI files are written byte for byte into a temporary folder, passed through loading, saving or
 * creating, and compared with the list in memory and the bytes on disk. Loading replaces the whole
 * list; saving tidies the list first and then rewrites its section of the file while other
 * sections stay. Both can run a further settings step, which comes only after the job list part
 * has succeeded. Several tests load the saved file again to show that the text survives the round
 * trip.
 */
#include "core/config/job_list_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/config/file_error.h"
#include "core/config/form_state.h"
#include "support/job_rows.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Row = testing::JobRow;
using testing::JobRows;

// Counts the calls, so a test can tell whether the settings step ran. Tests that do not care about
// it pass a null pointer instead.
class CountingSettingsSteps : public SettingsFormSteps {
 public:
  void LoadFromDefaultFile() override { ++loads; }
  void SaveToDefaultFile() override { ++saves; }
  int loads = 0;
  int saves = 0;
};

// Anzahl alone decides how many rows there are: a count of 3 with keys for two rows gives a third
// row with blank folder and filter and the flag No. That default applies only if the flag's key is
// absent; a key without a value gives an empty flag. A count that is missing, negative or not a
// number gives no rows, even if row keys exist.
TEST(JobListFile, LoadTakesRowsWithTheirDefaults) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<Row> rows;
    const char* target;
  } cases[] = {
      {"count larger than the keys",
       "[Verzeichnisse]\nAnzahl=3\nVerzeichnis1=/a\nFilter1=*.doc\nAusschluss1=Yes\n"
       "Verzeichnis2=/b\nFilter2=*.*\nAusschluss2=No\nZielverzeichnis=/backup\n",
       {{"/a", "*.doc", "Yes"}, {"/b", "*.*", "No"}, {"", "", "No"}},
       "/backup"},
      {"empty flag stays empty",
       "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=/a\nVerzeichnis2=/b\nAusschluss2=\n",
       {{"/a", "", "No"}, {"/b", "", ""}},
       ""},
      {"other letter case and blanks",
       "[VERZEICHNISSE]\r\n ANZAHL = 1 \r\nVERZEICHNIS1=  /home/anna  \r\nfilter1=*.txt\r\n"
       "zielVERZEICHNIS = /mnt/backup \r\n",
       {{"/home/anna", "*.txt", "No"}},
       "/mnt/backup"},
      {"hexadecimal count",
       "[Verzeichnisse]\nAnzahl=0x1\nVerzeichnis1=/a\n",
       {{"/a", "", "No"}},
       ""},
      {"missing count", "[Verzeichnisse]\nVerzeichnis1=/a\n", {}, ""},
      {"negative count", "[Verzeichnisse]\nAnzahl=-5\nVerzeichnis1=/a\n", {}, ""},
      {"unreadable count", "[Verzeichnisse]\nAnzahl=drei\nVerzeichnis1=/a\n", {}, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "config.ini", c.file);
    JobList jobs;
    // The list starts with rows and text of its own, so anything that loading fails to replace
    // shows up in the comparison.
    jobs.SetRowCount(5);
    jobs.SetCell(0, 1, "stale");
    LoadJobList(jobs, dir / "config.ini", nullptr);
    EXPECT_EQ(JobRows(jobs), c.rows);
    EXPECT_EQ(jobs.Zielverzeichnis, c.target);
    EXPECT_EQ(jobs.Cell(0, 0), "Folder");
  }
}

// A missing file is no error: the old rows and the old target are dropped, and the settings step
// still runs. The remaining row is the title row.
TEST(JobListFile, LoadOfMissingFileGivesEmptyListAndRunsSettingsStep) {
  TempDir dir;
  JobList jobs;
  jobs.SetRowCount(3);
  jobs.Zielverzeichnis = "/old";
  CountingSettingsSteps steps;
  LoadJobList(jobs, dir / "missing.ini", &steps);
  EXPECT_EQ(jobs.RowCount(), 1);
  EXPECT_EQ(jobs.Zielverzeichnis, "");
  EXPECT_EQ(steps.loads, 1);
  EXPECT_EQ(steps.saves, 0);
}

// The limit lies between 100000, which loads, and 100001, which is refused. Refusal has to come
// before the list is touched, so that the user's rows outlive a failed load.
TEST(JobListFile, LoadRefusesHugeCountsAndUnreadableFilesWithoutChangingTheList) {
  TempDir dir;
  WriteFile(dir / "huge.ini", "[Verzeichnisse]\nAnzahl=100001\n");
  WriteFile(dir / "fine.ini", "[Verzeichnisse]\nAnzahl=100000\n");
  // A folder under the file's name exists but cannot be read as a file, so it must not pass for a
  // missing one, which would empty the list.
  testing::MakeDirs(dir / "folder.ini");
  JobList jobs;
  jobs.SetRowCount(2);
  jobs.SetCell(0, 1, "/keep");
  CountingSettingsSteps steps;
  EXPECT_THROW(LoadJobList(jobs, dir / "huge.ini", &steps), ConfigError);
  EXPECT_THROW(LoadJobList(jobs, dir / "folder.ini", &steps), FileError);
  EXPECT_EQ(JobRows(jobs), (std::vector<Row>{{"/keep", "", ""}}));
  EXPECT_EQ(steps.loads, 0);
  LoadJobList(jobs, dir / "fine.ini", &steps);
  // One more than the count in the file, because the title row is included.
  EXPECT_EQ(jobs.RowCount(), 100001);
}

// The old section is removed as a whole and the new one goes to the end of the file. Merging keys
// instead would leave Verzeichnis3 to Verzeichnis8 behind. Row 2 has no folder and is dropped, so
// the row with /c is written under number 2.
TEST(JobListFile, SaveWritesKeysInOrderAndReplacesTheSection) {
  TempDir dir;
  std::string old_file = "[Backup]\r\nDatum=2014-12-14\r\n\r\n[Verzeichnisse]\r\nAnzahl=8\r\n";
  for (int i = 1; i <= 8; ++i) {
    old_file += "Verzeichnis" + std::to_string(i) + "=/old" + std::to_string(i) + "\r\n";
  }
  old_file += "\r\n[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=10\r\n\r\n";
  WriteFile(dir / "config.ini", old_file);

  JobList jobs;
  jobs.SetRowCount(4);
  const Row rows[] = {{"/a", "", "No"}, {"", "*.x", "Yes"}, {"/c", "*.doc;*.xls", "Yes"}};
  for (int r = 0; r < 3; ++r) {
    // Cells are addressed by column and then row, and job rows start at 1.
    for (int c = 0; c < 3; ++c) jobs.SetCell(c, r + 1, rows[r][static_cast<size_t>(c)]);
  }
  jobs.Zielverzeichnis = "/mnt/backup";
  CountingSettingsSteps steps;
  SaveJobList(jobs, dir / "config.ini", &steps);

  EXPECT_EQ(ReadFile(dir / "config.ini"),
            "[Backup]\r\nDatum=2014-12-14\r\n\r\n"
            "[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=10\r\n\r\n"
            "[Verzeichnisse]\r\nAnzahl=2\r\n"
            "Verzeichnis1=/a\r\nFilter1=*.*\r\nAusschluss1=No\r\n"
            "Verzeichnis2=/c\r\nFilter2=*.doc;*.xls\r\nAusschluss2=Yes\r\n"
            "Zielverzeichnis=/mnt/backup\r\n\r\n");
  // Saving tidies the list in memory too, so it agrees with the file afterwards.
  EXPECT_EQ(JobRows(jobs), (std::vector<Row>{{"/a", "*.*", "No"}, {"/c", "*.doc;*.xls", "Yes"}}));
  EXPECT_EQ(steps.saves, 1);

  JobList reloaded;
  LoadJobList(reloaded, dir / "config.ini", nullptr);
  EXPECT_EQ(JobRows(reloaded), JobRows(jobs));
  EXPECT_EQ(reloaded.Zielverzeichnis, "/mnt/backup");
}

// The target key is written even without a value, and the file is created since none was there.
TEST(JobListFile, SaveOfEmptyListWritesCountAndTargetOnly) {
  TempDir dir;
  JobList jobs;
  SaveJobList(jobs, dir / "new.ini", nullptr);
  EXPECT_EQ(ReadFile(dir / "new.ini"), "[Verzeichnisse]\r\nAnzahl=0\r\nZielverzeichnis=\r\n\r\n");
}

// The mark must stay in the first three bytes, ahead of any section, and the folder name goes out
// in UTF-8.
TEST(JobListFile, SaveKeepsAByteOrderMark) {
  TempDir dir;
  WriteFile(dir / "bom.ini", "\xEF\xBB\xBF[Backup]\r\nDatum=2014-12-14\r\n");
  JobList jobs;
  jobs.SetRowCount(2);
  jobs.SetCell(0, 1, "/home/j\xC3\xBCrgen");
  SaveJobList(jobs, dir / "bom.ini", nullptr);
  const std::string saved = ReadFile(dir / "bom.ini");
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(saved.find("Verzeichnis1=/home/j\xC3\xBCrgen\r\n"), std::string::npos);
}

// A folder whose name is not UTF-8 (a file without a byte-order mark, written where another
// 8-bit encoding is used) keeps its bytes through a load and a save; an edited row is UTF-8.
TEST(JobListFile, SaveWritesBackTheBytesOfNamesThatWereNotChanged) {
  TempDir dir;
  const std::string file = dir / "latin.ini";
  const std::string rows =
      "Verzeichnis1=/home/caf\xE9\r\nFilter1=*.*\r\nAusschluss1=No\r\n"
      "Verzeichnis2=/home/b\r\nFilter2=*.*\r\nAusschluss2=No\r\n";
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and d
  // is one.
  const std::string target =
      "Zielverzeichnis=/mnt/s\xFC"
      "d\r\n\r\n";
  WriteFile(file, "[Verzeichnisse]\r\nAnzahl=2\r\n" + rows + target);
  JobList jobs;
  LoadJobList(jobs, file, nullptr);
  // In memory the text is UTF-8: the single byte E9 from the file has become the two bytes C3 A9.
  ASSERT_EQ(jobs.Cell(0, 1), "/home/caf\xC3\xA9");

  SaveJobList(jobs, file, nullptr);
  EXPECT_EQ(ReadFile(file), "[Verzeichnisse]\r\nAnzahl=2\r\n" + rows + target);

  // Only row 2 is edited. The file then mixes both encodings, with row 1 and the target in their
  // old bytes, so the reload below must decode value by value.
  jobs.SetCell(0, 2, "/home/\xC3\xA9t\xC3\xA9");
  SaveJobList(jobs, file, nullptr);
  EXPECT_EQ(ReadFile(file),
            "[Verzeichnisse]\r\nAnzahl=2\r\n"
            "Verzeichnis1=/home/caf\xE9\r\nFilter1=*.*\r\nAusschluss1=No\r\n"
            "Verzeichnis2=/home/\xC3\xA9t\xC3\xA9\r\nFilter2=*.*\r\nAusschluss2=No\r\n" +
                target);
  JobList reloaded;
  LoadJobList(reloaded, file, nullptr);
  EXPECT_EQ(JobRows(reloaded), JobRows(jobs));
  EXPECT_EQ(reloaded.Zielverzeichnis,
            "/mnt/s\xC3\xBC"
            "d");
}

// The parent folder does not exist, so writing fails. The settings must not be saved when the job
// list was not.
TEST(JobListFile, SaveThatCannotWriteSkipsTheSettingsStep) {
  TempDir dir;
  JobList jobs;
  CountingSettingsSteps steps;
  EXPECT_THROW(SaveJobList(jobs, dir / "no-such-folder/config.ini", &steps), FileError);
  EXPECT_EQ(steps.saves, 0);
}

// A new file carries the write marker: the window program's form state store then keeps it
// rather than putting an older ".bak" copy in its place.
TEST(JobListFile, CreateWritesANewFileThatTheStoreKeeps) {
  TempDir dir;
  // The backup copy names another folder than the list does, so restoring it by mistake would
  // change the file visibly.
  const std::string stale = "[Verzeichnisse]\r\nAnzahl=1\r\nVerzeichnis1=/old\r\n\r\n";
  WriteFile(dir / "config.bak", stale);
  // The second row's folder is only a blank, so tidying drops it and the count written is 1.
  JobList jobs = testing::MakeJobs({{"/a", "", "No"}, {" ", "*.x", "No"}});
  jobs.Zielverzeichnis = "/mnt/backup";
  CreateJobListFile(jobs, dir / "config.ini");
  const std::string created =
      "[Verzeichnisse]\r\nAnzahl=1\r\nVerzeichnis1=/a\r\nFilter1=*.*\r\nAusschluss1=No\r\n"
      "Zielverzeichnis=/mnt/backup\r\n\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n";
  EXPECT_EQ(ReadFile(dir / "config.ini"), created);

  // Loading the form state leaves the new file as it is and refreshes the backup copy from it,
  // which replaces the stale one.
  LoadFormState("Einstellungenformular", {}, dir / "config.ini", Locale{});
  EXPECT_EQ(ReadFile(dir / "config.ini"), created);
  EXPECT_EQ(ReadFile(dir / "config.bak"), created);
}

// An existing file, a link and a folder are refused alike with ConfigError, before anything is
// written.
TEST(JobListFile, CreateNeverReplacesWhatStandsThere) {
  TempDir dir;
  WriteFile(dir / "file.ini", "[Verzeichnisse]\nAnzahl=0\n");
  // The link's target does not exist. A check that followed the link would find nothing there, and
  // writing would then create the file nowhere.
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "link.ini").c_str()), 0);
  testing::MakeDirs(dir / "folder.ini");
  for (const char* name : {"file.ini", "link.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    JobList jobs = testing::MakeJobs({{"/a", "*.*", "No"}});
    EXPECT_THROW(CreateJobListFile(jobs, dir / name), ConfigError);
  }
  EXPECT_EQ(ReadFile(dir / "file.ini"), "[Verzeichnisse]\nAnzahl=0\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

}  // namespace
}  // namespace korvisto
