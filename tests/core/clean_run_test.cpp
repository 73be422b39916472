/*
 * Tests the clean run, which deletes backup files whose source is gone, on real folders in a
 * temporary directory. A scan or FillCatalogue first fills engine_.FileList with pairs of backup
 * file and source place; then a single CleanEntry step or a whole RunClean works through it.
 * Results are read from the disk, from the log lines added since a remembered count, and from
 * ResultCount and Tally. The catalogue has to be filled before the guard or the run, and several
 * tests change the disk in between to show what happens when it no longer matches the scan.
 */
#include "core/runs/clean_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/runs/restore_scan.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/job_rows.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::AppendEntry;
using testing::MakeDirs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Whether anything, a dangling link too, is at `path`.
bool Present(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// Adds to the engine fixture the two ways the tests drive a clean: one step on one entry, or a
// made-up catalogue of a chosen size for a whole run.
class CleanRunTest : public testing::EngineFixture {
 protected:
  // The step for entry `index`, as the first of a run over the backup folder.
  bool Entry(int32_t index) {
    // A new RunTarget for each call means that nothing remembered about folders from an earlier
    // step can influence this one.
    RunTarget target(engine_, RunKind::kClean, engine_.SourceBase);
    return CleanEntry(engine_, index, target);
  }

  // `count` entries: those at `orphans` pair the backup file Orphan(index) with a missing
  // source, all others pair the backup file "kept" with a present source.
  void FillCatalogue(int count, const std::vector<int>& orphans) {
    // All entries that are to be kept share this one pair of files, so a catalogue of 250 entries
    // with 3 orphans needs only five files on disk. A single wrong deletion would remove the
    // shared backup file, which the callers can then notice.
    WriteFile(src("present"), "x");
    WriteFile(bak("kept"), "x");
    engine_.ResetFileList();
    // No scan runs here, so the base folder that a scan would set is given by hand; Entry passes
    // the same field to its RunTarget.
    engine_.SourceBase = dir_ / "backup/";
    for (int i = 0; i < count; ++i) {
      if (std::ranges::find(orphans, i) != orphans.end()) {
        WriteFile(Orphan(i), "x");
        // The source place below src/sub is never created, which is what makes the entry an
        // orphan.
        AppendEntry(engine_, {Orphan(i), src("sub/" + std::to_string(i)), {}, 1});
      } else {
        AppendEntry(engine_, {bak("kept"), src("present"), {}, 1});
      }
    }
  }
  std::string Orphan(int index) const { return bak("sub/" + std::to_string(index)); }
};

// A root must be an absolute path to an existing folder. The relative path of the temporary
// directory does lead to a real folder from the current directory and is still refused, so
// existence alone is not enough.
TEST_F(CleanRunTest, RootProblemTable) {
  WriteFile(dir_ / "file", "x");
  struct Case {
    const char* name;
    std::string root;
    bool problem;
  } cases[] = {
      {"empty", "", true},
      {"blanks", "   ", true},
      {"relative path", "relative/path", true},
      {"relative path of an existing folder", fs::relative(dir_.path()).string(), true},
      {"existing folder", dir_.path(), false},
      {"existing folder with a trailing delimiter", dir_.path() + "/", false},
      {"missing folder", dir_ / "missing", true},
      {"existing file", dir_ / "file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> problem = CleanRootProblem(c.root);
    EXPECT_EQ(problem.has_value(), c.problem);
    // A refused root has to come with a text that can be shown, not just with a value that is set.
    if (problem) {
      EXPECT_FALSE(problem->empty());
    }
  }
}

// Only a file at the source place, reached directly or through a link, keeps a regular backup
// file. A folder or a dangling link there counts as gone, because neither is the file that was
// backed up.
TEST_F(CleanRunTest, DecisionTable) {
  enum class Backup { kFile, kReadOnlyFile };
  enum class Source { kFile, kMissing, kFolder, kLinkToFile, kDanglingLink };
  struct Case {
    const char* name;
    Backup backup;
    Source source;
    bool deleted;
  } cases[] = {
      {"source present", Backup::kFile, Source::kFile, false},
      {"source reached through a link", Backup::kFile, Source::kLinkToFile, false},
      {"source gone", Backup::kFile, Source::kMissing, true},
      {"a folder at the source place", Backup::kFile, Source::kFolder, true},
      {"a dangling link at the source place", Backup::kFile, Source::kDanglingLink, true},
      {"read-only backup file, source gone", Backup::kReadOnlyFile, Source::kMissing, true},
  };
  const std::string elsewhere = dir_ / "elsewhere.txt";
  WriteFile(elsewhere, "outside");
  const std::string file = bak("sub/f.txt");
  const std::string source = src("sub/f.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trees are rebuilt for each case; otherwise a link or folder left at the source place by
    // one case would decide the next.
    fs::remove_all(target());
    fs::remove_all(dir_ / "src");
    MakeDirs(bak("sub"));
    MakeDirs(src("sub"));
    switch (c.backup) {
      case Backup::kFile:
        WriteFile(file, "backup");
        break;
      case Backup::kReadOnlyFile:
        WriteFile(file, "backup");
        // On POSIX systems deleting a file needs write permission on its folder, not on the file,
        // so the read-only mode must not stop the clean.
        chmod(file.c_str(), 0444);
        break;
    }
    switch (c.source) {
      case Source::kFile:
        WriteFile(source, "source");
        break;
      case Source::kMissing:
        break;
      case Source::kFolder:
        MakeDirs(source);
        break;
      case Source::kLinkToFile:
        fs::create_symlink(elsewhere, source);
        break;
      case Source::kDanglingLink:
        fs::create_symlink(dir_ / "nowhere", source);
        break;
    }
    // The scan has to follow the set-up, since it catalogues what is in the backup at that moment.
    // The checks after it make sure that entry 0 is the pair under test.
    ScanBackup();
    ASSERT_EQ(engine_.FileCount, 1);
    ASSERT_EQ(engine_.FileList[0].Destname, source);
    const int lines_before = engine_.RunMessages.Count();
    EXPECT_EQ(Entry(0), c.deleted);
    EXPECT_EQ(Present(file), !c.deleted);
    EXPECT_EQ(LinesAfter(lines_before), c.deleted ? std::vector<std::string>{"Deleted: " + file}
                                                  : std::vector<std::string>{});
    EXPECT_EQ(engine_.ResultCount, c.deleted ? 1 : 0);
    // Only the file goes: its folder stays even when the deletion has emptied it.
    EXPECT_TRUE(fs::is_directory(bak("sub")));
    // The clean must leave the source side alone. Present does not follow links, so a dangling
    // link still counts as being there.
    EXPECT_EQ(Present(source), c.source != Source::kMissing);
    EXPECT_EQ(ReadFile(elsewhere), "outside");
  }
}

// Each case changes the backup file after the scan, so the entry is stale when the step reaches
// it. The error line must carry the reason given by the system, and a folder now standing at that
// place must survive, empty or not.
TEST_F(CleanRunTest, FailedDeletionIsLoggedWithItsReasonAndNotCounted) {
  struct Case {
    const char* name;
    const char* folder_content;  // nullptr: no folder takes the file's place
    int error;
  } cases[] = {
      {"removed after the scan", nullptr, ENOENT},
      {"replaced by an empty folder", "", EISDIR},
      {"replaced by a folder that holds a file", "inside", EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target());
    MakeDirs(dir_ / "src");
    WriteFile(bak("f.txt"), "backup");
    ScanBackup();
    fs::remove(bak("f.txt"));
    // A null pointer leaves the place empty, an empty string puts an empty folder there, and any
    // other text is the name of a file to create inside that folder.
    if (c.folder_content != nullptr) {
      MakeDirs(bak("f.txt"));
      if (*c.folder_content != '\0') WriteFile(bak("f.txt/") + c.folder_content, "kept");
    }
    const int lines_before = engine_.RunMessages.Count();
    // The step returns true although nothing was deleted: the result says that the source was gone
    // and a deletion was due. Success shows in ResultCount, which stays 0.
    EXPECT_TRUE(Entry(0));
    EXPECT_EQ(LinesAfter(lines_before),
              std::vector<std::string>{"Error at: " + bak("f.txt") + " (" + std::strerror(c.error) +
                                       ")"});
    EXPECT_EQ(engine_.ResultCount, 0);
    EXPECT_EQ(fs::is_directory(bak("f.txt")), c.folder_content != nullptr);
  }
}

// A source place that cannot be looked at keeps its backup file with an error line: the clean's
// preview reports the same line as the run, once, and neither deletes the file.
TEST_F(CleanRunTest, APreviewReportsTheSourcesThatCannotBeLookedAtAsTheRunDoes) {
  WriteFile(src("f.txt"), "source");
  WriteFile(bak("f.txt"), "backup");
  // The leftover adds a second entry that is cleaned without regard to its source, so the preview
  // must report nothing about it.
  WriteFile(bak(".korvisto-a1B2c3.tmp"), "a leftover");
  ScanBackup();
  const std::string line = "Error at: " + bak("f.txt") + " (" + std::strerror(EIO) + ")";
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "run");
    const int lines_before = engine_.RunMessages.Count();
    testing::FaultOs os;
    // A new FaultOs in each pass starts its count again, so the first look at the source fails
    // with EIO in the preview and in the run alike. An unknown state must not be taken for a
    // missing source.
    os.FailNth(testing::OsCall::kStat, 1, EIO, src("f.txt"));
    {
      // The faulty system is installed for this block only; the checks below read the disk without
      // it.
      ScopedOs installed(os);
      if (preview) {
        ReportUncheckedSources(engine_);
      } else {
        // The catalogue holds two entries and the test does not rely on their order, so the index
        // of f.txt is looked up.
        EXPECT_FALSE(Entry(engine_.FileList[0].FileName == bak("f.txt") ? 0 : 1));
      }
    }
    EXPECT_EQ(LinesAfter(lines_before), std::vector<std::string>{line});
    EXPECT_EQ(ReadFile(bak("f.txt")), "backup");
  }
}

// A link in the backup is the copy of a source link: it is deleted itself, never followed, once
// no entry stands at its source place, so nothing it leads to is ever taken for the backup's.
TEST_F(CleanRunTest, LinksInTheBackupAreCleanedAsFilesAndNothingOutsideIsDeleted) {
  WriteFile(dir_ / "outside/file.txt", "outside");
  WriteFile(dir_ / "outside/folder/inner.txt", "outside too");
  WriteFile(bak("real.txt"), "backup");  // its source is gone
  MakeDirs(bak("sub"));
  fs::create_symlink(dir_ / "outside/file.txt", bak("sub/file.txt"));
  fs::create_symlink(dir_ / "outside/folder", bak("folder"));
  fs::create_symlink("nowhere", bak("kept"));
  MakeDirs(dir_ / "src");
  // The source link and its backup copy have different texts and both dangle. For a link in the
  // backup, it is enough that some entry stands at the source place, so this copy is kept.
  fs::create_symlink("elsewhere", dir_ / "src/kept");  // a source link, whatever its text
  ScanBackup();
  // The four entries are real.txt, sub/file.txt, folder and kept. The link to a folder counts as
  // one entry and is not walked; otherwise inner.txt would be listed through it.
  ASSERT_EQ(engine_.FileCount, 4);

  RunClean(engine_, 0);
  EXPECT_FALSE(Present(bak("real.txt")));
  // The copies of gone links are deleted themselves, never what they lead to.
  EXPECT_FALSE(fs::is_symlink(bak("sub/file.txt")));
  EXPECT_FALSE(fs::is_symlink(bak("folder")));
  EXPECT_TRUE(fs::is_symlink(bak("kept")));
  EXPECT_EQ(ReadFile(dir_ / "outside/file.txt"), "outside");
  EXPECT_EQ(ReadFile(dir_ / "outside/folder/inner.txt"), "outside too");
  // The deletions are real.txt and the two links whose sources are gone.
  EXPECT_EQ(engine_.ResultCount, 3);
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// A folder of the backup that a link replaces between the scan and the run leads no deletion
// out of the backup: the file is looked for in the folder opened without following links.
TEST_F(CleanRunTest, LinkPlacedAfterTheScanLeadsNoDeletionOutside) {
  WriteFile(bak("sub/f.txt"), "backup");
  MakeDirs(dir_ / "src");
  ScanBackup();
  ASSERT_EQ(engine_.FileCount, 1);
  // The link leads to a folder that holds a file of the same name, so a deletion by plain path
  // would arrive at outside/f.txt.
  fs::remove_all(bak("sub"));
  WriteFile(dir_ / "outside/f.txt", "outside");
  fs::create_symlink(dir_ / "outside", bak("sub"));

  RunClean(engine_, 0);
  EXPECT_EQ(ReadFile(dir_ / "outside/f.txt"), "outside");
  EXPECT_EQ(engine_.ResultCount, 0);
  // The refusal is logged once for the entry, and its reason names the link instead of a system
  // error.
  EXPECT_EQ(std::ranges::count(LinesAfter(0), "Error at: " + bak("sub/f.txt") +
                                                  " (a link stands in place of a folder)"),
            1);
}

// A temporary copy's leftover is deleted whatever stands at its source place: no user file can
// have that name in the backup, as a backup passes such source files over.
TEST_F(CleanRunTest, LeftoversOfInterruptedCopiesAreDeleted) {
  const std::string leftover = bak("sub/.korvisto-Ab12Cd.tmp");
  WriteFile(leftover, "half a copy");
  // With a source of the same name present, the usual rule would keep the leftover; its deletion
  // shows that the name alone decides.
  WriteFile(src("sub/.korvisto-Ab12Cd.tmp"), "a source of that name");
  WriteFile(bak("sub/kept.txt"), "backup");
  WriteFile(src("sub/kept.txt"), "source");
  ScanBackup();
  ASSERT_EQ(engine_.FileCount, 2);
  // FilesToClean returns indices into FileList and must choose the same single file that the run
  // below deletes.
  const std::vector<int32_t> to_clean = FilesToClean(engine_);
  ASSERT_EQ(to_clean.size(), 1u);
  EXPECT_EQ(engine_.FileList[static_cast<size_t>(to_clean[0])].FileName, leftover);

  RunClean(engine_, 0);
  EXPECT_FALSE(Present(leftover));
  EXPECT_EQ(ReadFile(bak("sub/kept.txt")), "backup");
  EXPECT_EQ(std::ranges::count(LinesAfter(0), "Deleted: " + leftover), 1);
}

// With 250 entries messages are processed after 100 and after 200, which makes 2; the remaining 50
// do not fill another hundred. The orphans lie at the first entry, in the middle and at the last
// entry, so an error at either end of the loop shows up.
TEST_F(CleanRunTest, RunLogsItsEndsAndProcessesMessagesEveryHundredEntries) {
  struct Case {
    const char* name;
    int count;
    std::vector<int> orphans;
    int messages;
  } cases[] = {
      {"empty catalogue", 0, {}, 0},
      {"250 entries", 250, {0, 150, 249}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillCatalogue(c.count, c.orphans);
    // The stale count must be cleared when the run starts, or the finish line and the caption
    // would report 7 deletions too many.
    engine_.ResultCount = 7;
    host_.messages_processed = 0;
    const int lines_before = engine_.RunMessages.Count();
    RunClean(engine_, 0);
    EXPECT_EQ(host_.messages_processed, c.messages);
    EXPECT_EQ(engine_.FileIndex, c.count);
    const int deletions = static_cast<int>(c.orphans.size());
    EXPECT_EQ(engine_.ResultCount, deletions);
    const std::vector<std::string> lines = LinesAfter(lines_before);
    // One line for each deletion, between the start line and the finish line; kept entries log
    // nothing.
    ASSERT_EQ(lines.size(), c.orphans.size() + 2);
    EXPECT_TRUE(IsStamped(lines[0], ": Start Delete/Clear Run")) << lines[0];
    // Deletions are logged in catalogue order, so line i + 1 belongs to orphan i.
    for (int i = 0; i < deletions; ++i) {
      const std::string orphan = Orphan(c.orphans[static_cast<size_t>(i)]);
      EXPECT_EQ(lines[static_cast<size_t>(i) + 1], "Deleted: " + orphan);
      EXPECT_FALSE(Present(orphan));
    }
    EXPECT_TRUE(IsStamped(lines.back(), ": Finish Delete/Clear Run " + std::to_string(deletions) +
                                            " Files were deleted"))
        << lines.back();
    EXPECT_EQ(ReadFile(bak("kept")), "x");

    // The run has left FileIndex equal to the number of entries, so a single tick must show the
    // finish text and stop the timer, even for an empty catalogue with 0 of 0.
    host_.StartTimer(1000, [this] { CleanProgress(engine_); });
    host_.Tick();
    EXPECT_FALSE(host_.timer);
    EXPECT_EQ(host_.captions.back(), "Cleaning finished " + std::to_string(deletions) + " of " +
                                         std::to_string(c.count) + " files deleted");
  }
}

// The first processing of messages comes at entry 100 and sets AbortRun. By then only orphan 0 has
// been reached, so one deletion is reported and the orphans at 150 and 249 stay on disk. The run
// returns false and writes its stop line in place of the finish line.
TEST_F(CleanRunTest, AbortStopsTheRunWithAStopLine) {
  FillCatalogue(250, {0, 150, 249});
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  const int lines_before = engine_.RunMessages.Count();
  EXPECT_FALSE(RunClean(engine_, 0));
  EXPECT_EQ(engine_.FileIndex, 100);
  EXPECT_EQ(engine_.ResultCount, 1);
  const std::vector<std::string> lines = LinesAfter(lines_before);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(IsStamped(lines[0], ": Start Delete/Clear Run")) << lines[0];
  EXPECT_EQ(lines[1], "Deleted: " + Orphan(0));
  EXPECT_TRUE(IsStamped(lines[2], ": Delete/Clear Run stopped, 1 Files were deleted")) << lines[2];
  EXPECT_TRUE(Present(Orphan(150)));
  EXPECT_TRUE(Present(Orphan(249)));
}

// No run takes place: the counters are set by hand. With FileIndex 1 of 3 the timer goes on; once
// FileIndex reaches FileCount, the caption changes to the finish text, whose first number is
// ResultCount rather than the index.
TEST_F(CleanRunTest, ProgressShowsTheCountThenTheFinishTextAndStopsTheTimer) {
  engine_.FileCount = 3;
  engine_.ResultCount = 1;
  host_.StartTimer(1000, [this] { CleanProgress(engine_); });
  engine_.FileIndex = 1;
  host_.Tick();
  EXPECT_EQ(host_.captions, std::vector<std::string>{"Examine file 1 of 3."});
  EXPECT_TRUE(host_.timer);
  engine_.FileIndex = 3;
  host_.Tick();
  EXPECT_FALSE(host_.timer);
  EXPECT_EQ(host_.captions.back(), "Cleaning finished 1 of 3 files deleted");
}

// A job row whose source looks gone keeps its whole backup; the other rows are cleaned.
TEST_F(CleanRunTest, SourcesThatLookGoneKeepTheirBackup) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> make_source;
    int error;  // kCleanGuarded's error
    std::string reason;
  };
  const Case cases[] = {
      {"renamed away", [](const std::string&) {}, ENOENT, " is missing"},
      {"an empty mount point", [](const std::string& folder) { MakeDirs(folder + "/empty"); }, 0,
       " holds no file"},
      {"unreadable", [](const std::string& folder) { WriteFile(folder + "/there.txt", "x"); },
       EACCES, " cannot be read (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string disk = dir / "disk";
    const std::string home = dir / "home";
    // Makes the state of the disk folder that the case describes, or leaves it missing. A folder
    // that contains nothing but an empty subfolder counts as holding no file.
    c.make_source(disk);
    // This file makes the second row's source look alive, so its backup is cleaned as usual.
    WriteFile(home + "/kept.txt", "x");
    const std::string backup = dir / "backup";
    // The backup keeps each file at its full source path below the backup folder, hence the plain
    // joining of the two paths.
    WriteFile(backup + disk + "/gone.txt", "x");
    WriteFile(backup + home + "/old.txt", "x");
    JobList jobs;
    jobs.SetRowCount(3);
    jobs.SetCell(kFolderColumn, 1, disk);
    jobs.SetCell(kFolderColumn, 2, home);
    engine_.ResetFileList();
    CollectRestoreFiles(engine_, backup, "/", CopyLeftovers::kInclude);
    {
      testing::FaultOs os;
      const ScopedOs installed(os);
      // The refusal is injected when the folder is opened, so the case does not depend on the
      // rights of the user who runs the test; permission bits would not hold back root.
      if (c.error == EACCES) os.FailNth(testing::OsCall::kOpen, 1, EACCES, disk);
      // The guard needs the collected catalogue and must run before RunClean, which would
      // otherwise delete gone.txt as an orphan.
      GuardMissingSources(engine_, jobs, backup, "/", home);
      EXPECT_EQ(os.Injected(testing::OsCall::kOpen), c.error == EACCES ? 1 : 0);
    }
    EXPECT_TRUE(RunClean(engine_, 0));
    EXPECT_TRUE(Present(backup + disk + "/gone.txt"));
    EXPECT_FALSE(Present(backup + home + "/old.txt"));
    // The guarded row counts as one error, although the run itself completes and returns true.
    EXPECT_EQ(engine_.Tally.errors, 1);
    const auto& lines = engine_.RunMessages.Lines().value();
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [&](const std::string& line) {
                                      // Only the end of the line is compared, because a stamp
                                      // precedes the text.
                                      return line.ends_with(
                                          ": Nothing was deleted below " + backup + disk +
                                          "/: the source folder " + disk + c.reason);
                                    }),
              1);
  }
}

// With another root, the sources are looked at below it, not at their old places; an excluded
// row guards nothing, so what was backed up of it before is cleaned as any orphan is.
TEST_F(CleanRunTest, TheGuardLooksBelowTheRootAndPassesOverExcludedRows) {
  const TempDir dir;
  const std::string root = dir / "new-system";
  const std::string disk = dir / "disk";  // gone below the root, still at its old place
  const std::string home = dir / "home";  // only below the root
  // A guard that looked at the old place would find this file, take the source for present and let
  // gone.txt be deleted.
  WriteFile(disk + "/there.txt", "x");
  WriteFile(root + home + "/kept.txt", "x");
  const std::string backup = dir / "backup";
  WriteFile(backup + disk + "/gone.txt", "x");
  WriteFile(backup + home + "/old.txt", "x");
  // The cache folder is missing below the root, just as the disk folder is. Were the excluded row
  // guarded too, this file would be kept and a second line logged.
  WriteFile(backup + home + "/cache/before-excluded.txt", "x");
  const JobList jobs = testing::MakeJobs(
      {{disk, "*.*", "No"}, {home, "*.*", "No"}, {home + "/cache", "*.*", "Yes"}});
  engine_.ResetFileList();
  // The same root goes to the collection and to the guard, so both look for the source of a
  // backed-up file at root followed by its full path.
  CollectRestoreFiles(engine_, backup, root, CopyLeftovers::kInclude);
  GuardMissingSources(engine_, jobs, backup, root, home);
  EXPECT_TRUE(RunClean(engine_, 0));

  EXPECT_TRUE(Present(backup + disk + "/gone.txt"));
  EXPECT_FALSE(Present(backup + home + "/old.txt"));
  EXPECT_FALSE(Present(backup + home + "/cache/before-excluded.txt"));
  // The two deletions are old.txt and cache/before-excluded.txt.
  EXPECT_EQ(engine_.ResultCount, 2);
  EXPECT_EQ(std::ranges::count_if(engine_.RunMessages.Lines().value(),
                                  [&](const std::string& line) {
                                    // The message names the source folder below the root, where it
                                    // was looked for, and not its old place.
                                    return line.ends_with(": Nothing was deleted below " + backup +
                                                          disk + "/: the source folder " + root +
                                                          disk + " is missing");
                                  }),
            1);
}

}  // namespace
}  // namespace korvisto
