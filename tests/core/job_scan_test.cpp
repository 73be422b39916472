/*
 * The scan is run over folders made in a temporary directory, and the resulting file list, log
 * lines, captions and error count are compared. The first group calls AddBackupEntry and
 * CollectBackupFiles directly, which handle one file and one folder with its masks. The second
 * goes through ScanJobRows, which tidies the list, gathers the excluded folders and then collects
 * row by row into the same engine. Files, messages and errors therefore add up over the rows, and
 * the outcome tells whether the scan was complete, lacked folders or was aborted.
 */
#include "core/runs/job_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/platform/clock.h"
#include "core/platform/os.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::ScopedEnv;
using testing::WriteFile;

using BackupScanTest = testing::EngineFixture;

// The comparison knows nothing of path parts: excluding /data/temp also drops /data/temporary/,
// and a slash at the end of the exclusion prevents that. A dropped file still returns true,
// because the result says whether to go on, not whether an entry was added.
TEST_F(BackupScanTest, ExclusionIsAPlainCaseSensitiveTextPrefix) {
  struct Case {
    std::vector<std::string> excluded;
    const char* folder;
    bool added;
  } cases[] = {
      {{"/data/temp"}, "/data/temp/", false},      {{"/data/temp"}, "/data/temporary/", false},
      {{"/data/temp"}, "/data/temp/sub/", false},  {{"/data/temp/"}, "/data/temp/", false},
      {{"/data/temp/"}, "/data/temporary/", true}, {{"/Data/Temp"}, "/data/temp/", true},
      {{"/other", ""}, "/anything/", false},       {{}, "/data/temp/", true},
  };
  engine_.TargetBase = "/backup/";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " against " + std::to_string(c.excluded.size()));
    // Empties the list between cases, so the count below is 0 or 1 for this case alone.
    engine_.ResetFileList();
    engine_.ExcludedFolders = c.excluded;
    EXPECT_TRUE(AddBackupEntry(engine_, c.folder, SearchRec{"a.txt", 3, {}}));
    EXPECT_EQ(engine_.FileCount, c.added ? 1 : 0);
  }
}

// The ignored prefix is cut from the source folder before the target is put in front:
// /home/anna/docs/ becomes /backup/docs/. A folder outside the prefix keeps its full path below
// the target, without a doubled slash.
TEST_F(BackupScanTest, AddBackupEntryFillsTheEntryAndReportsAbort) {
  engine_.TargetBase = "/backup/";
  engine_.IgnorePrefix = "/home/anna/";
  EXPECT_TRUE(AddBackupEntry(engine_, "/home/anna/docs/",
                             SearchRec{"a.txt", 42, {1'700'000'000, 250'000'000}}));
  // The abort flag does not stop the entry from being added; it only turns the result to false, so
  // the caller can stop.
  engine_.AbortRun = true;
  EXPECT_FALSE(AddBackupEntry(engine_, "/srv/", SearchRec{"b.txt", 7, {}}));
  ASSERT_EQ(engine_.FileCount, 2);
  const Dateirec& first = engine_.FileList[0];
  EXPECT_EQ(first.FileName, "/home/anna/docs/a.txt");
  EXPECT_EQ(first.Destname, "/backup/docs/a.txt");
  EXPECT_EQ(first.Filelen, 42);
  EXPECT_EQ(first.Filedate, TimespecToDateTime({1'700'000'000, 250'000'000}));
  EXPECT_EQ(engine_.FileList[1].Destname, "/backup/srv/b.txt");
}

// Each mask walks the whole tree before the next one starts, which puts sub/d.doc ahead of b.txt.
// The counts reported are running totals, 2 after the first mask and 3 after the second.
TEST_F(BackupScanTest, CollectBackupFilesScansMaskByMask) {
  WriteFile(src("a.doc"), "a");
  WriteFile(src("b.txt"), "bb");
  WriteFile(src("c.pdf"), "ccc");
  WriteFile(src("sub/d.doc"), "dddd");
  // Set to 1 so that its arrival in FilePause can be checked after the call.
  settings_.Sekunden = 1;
  CollectBackupFiles(engine_, dir_ / "src", dir_ / "backup", "*.doc;*.txt");

  EXPECT_EQ(FileNames(), (std::vector<std::string>{src("a.doc"), src("sub/d.doc"), src("b.txt")}));
  EXPECT_EQ(engine_.FileList[1].Destname, copy_of("sub/d.doc"));
  EXPECT_EQ(engine_.FileList[1].Filelen, 4);
  EXPECT_EQ(engine_.FilePause, 1);
  EXPECT_EQ(engine_.TargetBase, dir_ / "backup/");
  EXPECT_EQ(LogWithoutTimeStamps(),
            (std::vector<std::string>{
                "TS: Search files with Mask: *.doc;*.txt to Backup in " + dir_ / "src",
                "2 files found.", "3 files found."}));
  EXPECT_EQ(host_.captions, (std::vector<std::string>{"2 files found.", "3 files found."}));
}

// The first mask finds both files and the second finds a.doc again, since masks ignore letter case
// and the list keeps duplicates: 2 plus 1 gives 3.
TEST_F(BackupScanTest, OverlappingAndEmptyMasks) {
  WriteFile(src("a.doc"), "a");
  WriteFile(src("b.txt"), "b");
  CollectBackupFiles(engine_, dir_ / "src/", dir_ / "backup/", "*.*;*.DOC;");
  EXPECT_EQ(engine_.FileCount, 3);
  EXPECT_EQ(engine_.FileList[2].FileName, src("a.doc"));
  EXPECT_EQ(LogWithoutTimeStamps().back(), "3 files found.");
  // The search line and one count for each of the three parts of the mask text; the part after the
  // last semicolon adds no file.
  EXPECT_EQ(engine_.RunMessages.Count(), 4);
}

// The call ends right after the search line: no caption is shown, and the target does not get the
// closing slash seen in the other tests.
TEST_F(BackupScanTest, EmptyFolderLogsTheSearchAndScansNothing) {
  CollectBackupFiles(engine_, "", "/backup", "*.*");
  EXPECT_EQ(engine_.FileCount, 0);
  EXPECT_EQ(engine_.TargetBase, "/backup");
  EXPECT_EQ(LogWithoutTimeStamps(),
            (std::vector<std::string>{"TS: Search files with Mask: *.* to Backup in "}));
  EXPECT_TRUE(host_.captions.empty());
}

using JobScanTest = testing::EngineFixture;

// The file in data/keep is found through the first row's walk, not through its own row. The walk
// also reaches data/temp, but the exclusion drops what lies there.
TEST_F(JobScanTest, ScansIncludedRowsAndDropsExcludedFolders) {
  WriteFile(dir_ / "data/a.txt", "a");
  WriteFile(dir_ / "data/temp/t.txt", "t");
  WriteFile(dir_ / "data/keep/k.txt", "k");
  WriteFile(dir_ / "other/o.txt", "o");
  AddJobRow(dir_ / "data", "*.txt", "No");
  AddJobRow(dir_ / "data/temp", "*.*", "Yes");
  AddJobRow(dir_ / "data/keep", "*.*", " Yes ");  // skipped as a row, yet not an exclusion
  AddJobRow("  ", "*.*", "No");
  AddJobRow(dir_ / "other", "", "No");  // tidied to *.*

  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kComplete);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "data/a.txt", dir_ / "data/keep/k.txt",
                                                   dir_ / "other/o.txt"}));
  EXPECT_EQ(engine_.ExcludedFolders, (std::vector<std::string>{dir_ / "data/temp"}));
  // The title row and four jobs; tidying took out the row whose folder was blank.
  EXPECT_EQ(jobs_.RowCount(), 5);
  EXPECT_EQ(host_.captions.back(), "3 Files found");
}

// A refused row counts as one error and makes the outcome incomplete, but the rows after it are
// still scanned.
TEST_F(JobScanTest, FoldersThatAreNoAbsolutePathAreRefused) {
  WriteFile(dir_ / "home/letters/l.txt", "l");
  WriteFile(dir_ / "data/a.txt", "a");
  // Points the home folder at the test's own directory, so that ~/letters leads to a file made
  // here.
  const ScopedEnv home("HOME", dir_ / "home");
  AddJobRow("data", "*.*", "No");  // would depend on the working folder
  AddJobRow("~/letters", "*.*", "No");
  AddJobRow(dir_ / "data", "*.*", "No");
  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kFoldersMissing);
  EXPECT_EQ(FileNames(),
            (std::vector<std::string>{dir_ / "home/letters/l.txt", dir_ / "data/a.txt"}));
  // Only the end is compared, because a time stamp comes first. The refusal is the very first
  // line, so no search was logged for that row.
  EXPECT_TRUE(
      engine_.RunMessages.Line(0).value().ends_with(": Folder is not an absolute path: data"));
  EXPECT_EQ(engine_.Tally.errors, 1);
}

// A job folder that is not there, or a folder that cannot be listed, is an error: named once
// per row, however many masks walk it, and the scan is not complete.
TEST_F(JobScanTest, FoldersNotFoundOrUnreadableAreErrorsNamedOncePerRow) {
  WriteFile(dir_ / "data/a.txt", "a");
  WriteFile(dir_ / "data/locked/b.txt", "b");
  AddJobRow(dir_ / "gone", "*.txt;*.doc", "No");
  AddJobRow(dir_ / "data", "*.txt;*.doc", "No");
  testing::FaultOs os;
  // Only the first open of the locked folder fails, which is in the walk for *.txt. That is why
  // b.txt is missing from the result although it matches the mask.
  os.FailNth(testing::OsCall::kOpen, 1, EACCES, "/locked");
  ScanOutcome outcome;
  {
    // The failing layer is in place for the scan alone and is removed at the end of the block,
    // before the checks.
    const ScopedOs installed(os);
    outcome = ScanJobRows(engine_, jobs_, ExcludedRows::kSkip);
  }
  EXPECT_EQ(outcome, ScanOutcome::kFoldersMissing);
  EXPECT_EQ(FileNames(), std::vector<std::string>{dir_ / "data/a.txt"});
  const std::vector<std::string>& lines = engine_.RunMessages.Lines().value();
  EXPECT_EQ(std::ranges::count(lines, "Folder not found: " + dir_ / "gone"), 1);
  // The first mask's walk could not list the folder; the second one could, and found no .doc.
  EXPECT_EQ(std::ranges::count(lines, "Cannot read folder: " + dir_ / "data/locked" + " (" +
                                          std::strerror(EACCES) + ")"),
            1);
  // One for the missing folder and one for the unreadable one, although each row has two masks.
  EXPECT_EQ(engine_.Tally.errors, 2);
}

// The target folder inside a job folder is passed over, named once per row; the backup's copies
// never become sources.
TEST_F(JobScanTest, TargetInsideAJobFolderIsPassedOver) {
  jobs_.Zielverzeichnis = dir_ / "data/backup";
  WriteFile(dir_ / "data/a.txt", "a");
  // Puts a copy where a backup would leave it, with the full source path below the target. Both
  // masks would match it if the walk went in.
  WriteFile(dir_ / "data/backup" + dir_ / "data/a.txt", "a");
  // The link offers a second way into the target under another name, which must not bring the
  // copies in either.
  std::filesystem::create_symlink(dir_ / "data/backup", dir_ / "data/also-backup");
  AddJobRow(dir_ / "data", "*.txt;*.*", "No");
  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kComplete);
  // The source file appears twice because both masks match it, not because its copy was found.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "data/a.txt", dir_ / "data/a.txt"}));
  const auto passed_over = std::ranges::count_if(
      engine_.RunMessages.Lines().value(),
      [](const auto& l) { return l.starts_with("Target folder passed over: "); });
  EXPECT_EQ(passed_over, 1);
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// A source file with a temporary copy's name could not be told from a leftover of the backup's
// own: it is passed over with a line.
TEST_F(JobScanTest, SourceFileWithTheReservedNameIsPassedOver) {
  WriteFile(dir_ / "data/.korvisto-Ab12Cd.tmp", "x");
  // The reserved name has to match up to its end: with .keep added, the file is an ordinary
  // source.
  WriteFile(dir_ / "data/.korvisto-Ab12Cd.tmp.keep", "y");
  AddJobRow(dir_ / "data", "*.*", "No");
  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kComplete);
  EXPECT_EQ(FileNames(), std::vector<std::string>{dir_ / "data/.korvisto-Ab12Cd.tmp.keep"});
  EXPECT_EQ(std::ranges::count(engine_.RunMessages.Lines().value(),
                               "Passed over, the name is reserved for temporary copies: " +
                                   dir_ / "data/.korvisto-Ab12Cd.tmp"),
            1);
}

TEST_F(JobScanTest, AbortStopsAfterTheCurrentRow) {
  WriteFile(dir_ / "one/a.txt", "a");
  WriteFile(dir_ / "two/b.txt", "b");
  AddJobRow(dir_ / "one", "*.*", "No");
  AddJobRow(dir_ / "two", "*.*", "No");
  // Raises the abort flag from within the scan, at the point where the engine lets the host handle
  // its messages. The file of the first row is kept, the second row is not started, and the
  // closing caption still gives the total.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kAborted);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "one/a.txt"}));
  EXPECT_EQ(host_.captions.back(), "1 Files found");
}

// With kScan the excluded row is walked and logged like any other, but its folder is also in the
// exclusion list, so each file found there is dropped on being added.
TEST_F(JobScanTest, CompareScansExcludedRowsButDropsTheirFiles) {
  WriteFile(dir_ / "data/a.txt", "a");
  WriteFile(dir_ / "data/temp/t.txt", "t");
  AddJobRow(dir_ / "data", "*.txt", "No");
  AddJobRow(dir_ / "data/temp", "*.*", "Yes");
  EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kScan), ScanOutcome::kComplete);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "data/a.txt"}));
  EXPECT_NE(engine_.RunMessages.Line(2).value().find(": Search files with Mask: *.* to Backup in " +
                                                     dir_ / "data/temp"),
            std::string::npos);
}

}  // namespace
}  // namespace korvisto
