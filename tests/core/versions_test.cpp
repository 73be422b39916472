// Versions: what a backup replaces and a clean deletes is kept, in a folder per run, and run
// folders that have grown old are pruned; nothing else is touched, and no failure loses a file.
#include "core/runs/versions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/version_folder.h"
#include "core/runs/backup_run.h"
#include "core/runs/clean_run.h"
#include "core/runs/commands.h"
#include "core/runs/engine.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_scan.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/job_rows.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::FaultOs;
using testing::MakeDirs;
using testing::OsCall;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

constexpr std::time_t kOldTime = 1'600'000'000;  // the backup file's time before the run
constexpr std::time_t kNewTime = 1'700'000'000;  // the changed source's time

TEST(RunStamp, NamesTheStartAndOnlyStampsAreReadBack) {
  const TDateTime start = EncodeDateTime({2026, 5, 17, 13, 45, 9});
  EXPECT_EQ(RunStamp(start), "2026-05-17_134509");
  EXPECT_EQ(ParseRunStamp("2026-05-17_134509"), start);
  const char* const not_stamps[] = {"2026-05-17_13450",  "2026-05-17_1345091", "2026-05-17-134509",
                                    "2026_05-17_134509", "2026-13-01_000000",  "2026-02-30_000000",
                                    "2026-05-17_246000", "2026-05-17_12a000",  "notes",
                                    "+026-05-17_134509"};
  for (const char* name : not_stamps) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ParseRunStamp(name));
  }
}

TEST(VersionsFolderProblem, RefusesFoldersThatBackupsOrTheirScansWouldTakeForTheirOwn) {
  testing::TempDir dir;
  MakeDirs(dir / "home/anna/docs/private");
  MakeDirs(dir / "backup");
  MakeDirs(dir / "disk");
  fs::create_directory_symlink(dir / "home/anna", dir / "disk/anna-link");
  JobList jobs = testing::MakeJobs({{dir / "home/anna", "*.*", "No"},
                                    {dir / "home/anna/docs/private", "*.*", "Yes"},
                                    {"~/rel", "*.*", "No"}});
  jobs.Zielverzeichnis = dir / "backup";
  struct Case {
    std::string folder;
    bool refused;
  } cases[] = {
      {"", false},
      {"  ", false},
      {dir / "disk/versions", false},
      {dir / "home/versions", false},
      {dir / "home/anna", true},
      {dir / "home/anna/.versions", true},
      {dir / "disk/anna-link/versions", true},  // the job folder through a link
      {dir / "home/anna/docs/private/versions", false},
      {dir / "backup", true},
      {dir / "backup/versions", true},
      {dir / "backup" + dir.path() + "/home/anna/v", true},  // inside the mirror of a job folder
      {dir / "home/fake-home/rel/v", true},                  // "~/rel"
      {"versions", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::optional<std::string> problem =
        VersionsFolderProblem(c.folder, jobs, dir / "home/fake-home");
    EXPECT_EQ(problem.has_value(), c.refused) << problem.value_or("");
    if (problem) {
      EXPECT_NE(problem->find(c.folder), std::string::npos);
    }
  }
}

class VersionsTest : public testing::EngineFixture {
 protected:
  VersionsTest() { settings_.Versionen = versions(); }

  std::string versions() const { return dir_ / "versions"; }
  // The place below the target folder of the copy of src(name).
  std::string below_target(std::string_view name) const {
    return copy_of(name).substr(target().size());
  }
  // The run folders in versions(), oldest first.
  std::vector<std::string> Runs() const {
    std::vector<std::string> names;
    for (const RunFolder& run : ListRunFolders(versions()).value()) names.push_back(run.name);
    return names;
  }

  // A source file and its copy in the backup, the copy older and with other content.
  void BackedUp(std::string_view name, const std::string& old_content, mode_t old_mode) {
    WriteFile(src(name), "the source's content now");
    SetMtime(src(name), kNewTime);
    WriteFile(copy_of(name), old_content);
    fs::permissions(copy_of(name), static_cast<fs::perms>(old_mode));
    SetMtime(copy_of(name), kOldTime, 123'000'000);
  }

  void Backup() {
    ScanSources();
    RunBackup(engine_, 0);
  }
  // Fills the catalogue as a clean with the root "/" does: each copy paired with its source.
  void ScanForClean() {
    engine_.ResetFileList();
    CollectRestoreFiles(engine_, target(), "/", CopyLeftovers::kInclude);
  }
  void Clean() {
    ScanForClean();
    RunClean(engine_, 0);
  }
};

// The old copy is found below the run's stamp folder, at its place below the target folder, with
// its content, modification time and permission bits.
TEST_F(VersionsTest, ReplacedEmptiedAndCleanedFilesAreKeptWithTheirTimeAndMode) {
  enum class Change { kChanged, kEmptied, kSourceDeleted };
  struct Case {
    const char* name;
    Change change;
    const char* new_copy;  // what the backup holds afterwards; nullptr: nothing
  } cases[] = {
      {"changed", Change::kChanged, "the source's content now"},
      {"emptied", Change::kEmptied, ""},
      {"cleaned", Change::kSourceDeleted, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("sub/") + c.name + ".txt";
    BackedUp(name, std::string("old content of ") + c.name, 0640);
    if (c.change == Change::kEmptied) {
      WriteFile(src(name), "");
      SetMtime(src(name), kNewTime);
    }
    const int before = static_cast<int>(engine_.RunMessages.Lines().value().size());
    if (c.change == Change::kSourceDeleted) {
      fs::remove(src(name));
      Clean();
    } else {
      Backup();
    }
    const std::vector<std::string> runs = Runs();
    ASSERT_FALSE(runs.empty());
    const std::string kept = versions() + "/" + runs.back() + below_target(name);
    ASSERT_TRUE(fs::is_regular_file(kept));
    EXPECT_EQ(ReadFile(kept), std::string("old content of ") + c.name);
    struct stat st;
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, kOldTime);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123'000'000);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (c.new_copy == nullptr) {
      EXPECT_FALSE(fs::exists(copy_of(name)));
    } else {
      EXPECT_EQ(ReadFile(copy_of(name)), c.new_copy);
    }
    const std::vector<std::string> lines = LinesAfter(before);
    EXPECT_EQ(std::ranges::count(lines, "Version kept: " + copy_of(name) + " → " + kept), 1);
    EXPECT_EQ(engine_.Tally.errors, 0);
  }
}

// A first copy replaces nothing, and with the versions folder blank nothing is kept and the
// folder is never made.
TEST_F(VersionsTest, NothingIsKeptWhenNothingIsReplacedOrVersionsAreOff) {
  WriteFile(src("new.txt"), "new");
  Backup();
  EXPECT_TRUE(Runs().empty());

  settings_.Versionen = "  ";
  BackedUp("b.txt", "old", 0644);
  Backup();
  EXPECT_EQ(ReadFile(copy_of("b.txt")), "the source's content now");
  EXPECT_FALSE(fs::exists(versions()));
}

// Only folders named as run stamps, older than the limit, go; a link is never followed, and
// names that are no stamps stay whatever their age.
TEST_F(VersionsTest, PruningDeletesOnlyRunFoldersOlderThanTheLimit) {
  settings_.Versionstage = 30;
  const TDateTime now = Now();
  const std::string old_run = RunStamp(now - 40);
  const std::string recent_run = RunStamp(now - 10);
  const std::string old_link = RunStamp(now - 50);
  const std::string old_file = RunStamp(now - 60);
  WriteFile(versions() + "/" + old_run + "/home/anna/a.txt", "old version");
  WriteFile(versions() + "/" + recent_run + "/home/anna/a.txt", "recent version");
  WriteFile(versions() + "/notes/readme.txt", "the user's own");
  WriteFile(versions() + "/2020-02-30_000000/x.txt", "no valid stamp");
  WriteFile(versions() + "/" + old_file, "a file named as a stamp");
  WriteFile(dir_ / "outside/keep.txt", "outside");
  fs::create_directory_symlink(dir_ / "outside", versions() + "/" + old_link);
  fs::create_directory_symlink(dir_ / "outside", versions() + "/" + old_run + "/link");
  SetMtime(versions() + "/notes", kOldTime);
  WriteFile(src("a.txt"), "a");

  Backup();
  EXPECT_FALSE(fs::exists(versions() + "/" + old_run));
  EXPECT_EQ(ReadFile(versions() + "/" + recent_run + "/home/anna/a.txt"), "recent version");
  EXPECT_EQ(ReadFile(versions() + "/notes/readme.txt"), "the user's own");
  EXPECT_EQ(ReadFile(versions() + "/2020-02-30_000000/x.txt"), "no valid stamp");
  EXPECT_EQ(ReadFile(versions() + "/" + old_file), "a file named as a stamp");
  EXPECT_TRUE(fs::is_symlink(versions() + "/" + old_link));
  EXPECT_EQ(ReadFile(dir_ / "outside/keep.txt"), "outside");
  const std::vector<std::string> log = LogWithoutTimeStamps();
  EXPECT_EQ(std::ranges::count(log, "TS: Old versions deleted: " + versions() + "/" + old_run), 1);
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// A versions folder that cannot be listed is not taken for one without old runs: the backup's end
// says why nothing was pruned, and the run did not all go well.
TEST_F(VersionsTest, PruningThatCannotListTheVersionsFolderSaysSo) {
  settings_.Versionstage = 30;
  const std::string old_run = RunStamp(Now() - 40);
  WriteFile(versions() + "/" + old_run + "/home/anna/a.txt", "old version");
  WriteFile(src("a.txt"), "a");
  ScanSources();
  {
    FaultOs os;
    os.FailNth(OsCall::kListFolder, 1, EIO, versions());
    ScopedOs installed(os);
    EXPECT_FALSE(RunBackup(engine_, 0));
    EXPECT_EQ(os.Injected(OsCall::kListFolder), 1);
  }
  EXPECT_EQ(ReadFile(versions() + "/" + old_run + "/home/anna/a.txt"), "old version");
  const std::vector<std::string> log = LogWithoutTimeStamps();
  EXPECT_EQ(std::ranges::count(log, "Error at: " + versions() + " (" + std::strerror(EIO) + ")"), 1)
      << ::testing::PrintToString(log);
  EXPECT_EQ(engine_.Tally.errors, 1);
}

// Days set to less than one (by the window's dialog, say) still keep the versions of the run
// and of the day before it.
TEST_F(VersionsTest, PruningKeepsTheRunsOwnFolderWhateverTheDays) {
  for (const int32_t days : {0, -1}) {
    SCOPED_TRACE(days);
    settings_.Versionstage = days;
    fs::remove_all(versions());
    const std::string hours_ago = RunStamp(Now() - 0.5);
    WriteFile(versions() + "/" + hours_ago + "/x.txt", "half a day ago");
    BackedUp("a.txt", "the replaced copy", 0644);
    Backup();
    std::vector<std::string> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs.front(), hours_ago);
    EXPECT_EQ(ReadFile(versions() + "/" + runs.back() + below_target("a.txt")),
              "the replaced copy");
    EXPECT_EQ(engine_.Tally.errors, 0);
  }
}

// A wall clock that stands still: every run of a test starts within the same second.
class StillWallClockOs : public OsWrapper {
 public:
  StillWallClockOs() : OsWrapper(CurrentOs()) {}
  int ClockGettime(clockid_t clock, timespec* now) override {
    if (clock != CLOCK_REALTIME) return OsWrapper::ClockGettime(clock, now);
    *now = {.tv_sec = kNewTime + 500, .tv_nsec = 250'000'000};
    return 0;
  }
};

// Runs that start within the same second each take a folder of their own, the next free second:
// a second run never fails on the place the first took, nor mixes its versions into it.
TEST_F(VersionsTest, RunsInTheSameSecondTakeTheNextFreeStamp) {
  StillWallClockOs os;
  ScopedOs installed(os);
  const TDateTime start = Now();
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    BackedUp("a.txt", "replaced by run " + std::to_string(run), 0644);
    Backup();
    EXPECT_EQ(engine_.Tally.errors, 0);
  }
  constexpr TDateTime kSecond = 1.0 / 86400;
  const std::vector<std::string> expected = {RunStamp(start), RunStamp(start + kSecond),
                                             RunStamp(start + 2 * kSecond)};
  ASSERT_EQ(Runs(), expected);
  for (int run = 1; run <= 3; ++run) {
    EXPECT_EQ(ReadFile(versions() + "/" + expected[run - 1] + below_target("a.txt")),
              "replaced by run " + std::to_string(run));
  }
}

// An old run folder of any depth is pruned with few descriptors open: a version kept 1100
// levels deep goes under a limit of 128 descriptors.
TEST_F(VersionsTest, PruningReachesAnyDepthWithFewDescriptors) {
  const std::string old_run = RunStamp(Now() - 40);
  WriteFile(versions() + "/" + old_run + "/d/b.txt", "a version near the top");
  // Deeper than a path can name: made level by level.
  int fd = open((versions() + "/" + old_run).c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 1100 && fd >= 0; ++level) {
    mkdirat(fd, "d", 0755);
    const int sub = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = sub;
  }
  ASSERT_GE(fd, 0);
  const int file = openat(fd, "a.txt", O_WRONLY | O_CREAT, 0644);
  close(fd);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "far down", 8), 8);
  close(file);
  WriteFile(src("a.txt"), "a");
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  lowered.rlim_cur = 128;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  Backup();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_FALSE(fs::exists(versions() + "/" + old_run));
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// Leftovers of copies that a kill cut off are no versions: versions never counts them, and the
// pruning at the end of a backup deletes them from the run folders it keeps.
TEST_F(VersionsTest, LeftoverCopiesAreNotCountedAndArePruned) {
  const std::string run = versions() + "/" + RunStamp(Now() - 0.5);
  const std::string leftover = run + "/home/.korvisto-a1B2c3.tmp";
  WriteFile(run + "/home/a.txt", "a version");
  WriteFile(leftover, "half a copy");
  const TreeTotals counted = CountFolderTree(run);
  EXPECT_EQ(counted.files, 1);
  EXPECT_EQ(counted.bytes, 9);
  WriteFile(src("b.txt"), "b");
  Backup();
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(ReadFile(run + "/home/a.txt"), "a version");
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// A clean does not prune: only the end of a backup does.
TEST_F(VersionsTest, ACleanDoesNotPrune) {
  const std::string old_run = RunStamp(Now() - 400);
  WriteFile(versions() + "/" + old_run + "/a.txt", "old version");
  MakeDirs(src(""));
  MakeDirs(target());
  Clean();
  EXPECT_EQ(ReadFile(versions() + "/" + old_run + "/a.txt"), "old version");
}

// A clean that keeps versions ends as a backup does: the folders it made in the versions folder
// get the modes of the backup folders they mirror, and the kept files are on disk (one syncfs)
// before the finish line.
TEST_F(VersionsTest, ACleanWithVersionsEndsLikeABackup) {
  BackedUp("private/gone.txt", "the last copy", 0600);
  ASSERT_EQ(chmod(bak("").c_str(), 0755), 0);
  ASSERT_EQ(chmod(copy_of("private").c_str(), 0750), 0);
  fs::remove(src("private/gone.txt"));
  ScanForClean();
  const int before = static_cast<int>(engine_.RunMessages.Lines().value().size());
  FaultOs os;
  int syncs_at_finish = -1;
  engine_.AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kRunFinished) syncs_at_finish = os.Calls(OsCall::kSyncfs);
  });
  {
    ScopedOs installed(os);
    EXPECT_TRUE(RunClean(engine_, 0));
  }
  EXPECT_GE(syncs_at_finish, 1);
  const std::vector<std::string> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  const std::string kept = versions() + "/" + runs.front() + below_target("private/gone.txt");
  EXPECT_EQ(ReadFile(kept), "the last copy");
  struct stat st;
  ASSERT_EQ(stat(fs::path(kept).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  const std::vector<std::string> lines = LinesAfter(before);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsStamped(lines.back(), ": Finish Delete/Clear Run 1 Files were deleted"))
      << lines.back();
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// A versions folder that the backup would copy from is refused before anything is scanned.
TEST_F(VersionsTest, BackupAndCleanRefuseAVersionsFolderInsideAJobFolder) {
  settings_.Versionen = src("versions");
  AddJobRow(dir_ / "src", "*.*", "No");
  BackedUp("a.txt", "old", 0644);
  EXPECT_EQ(BackupCommand(engine_, jobs_, dir_ / "config.ini"), CommandOutcome::kRefused);
  EXPECT_EQ(CleanCommand(engine_, jobs_, [] { return std::optional<std::string>("/"); }),
            CommandOutcome::kRefused);
  ASSERT_EQ(host_.errors.size(), 2u);
  for (const std::string& error : host_.errors) {
    EXPECT_NE(error.find("The versions folder " + src("versions") + " lies inside the folder"),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(ReadFile(copy_of("a.txt")), "old");
  EXPECT_FALSE(fs::exists(src("versions")));
}

// A failure to keep the old copy stops that entry: the backup file stays as it was, nothing is
// half kept, and the failure is an "Error at:" line. Only a full or read-only target, or a copy
// that fails, makes a version impossible: where a hard link is refused (another file system:
// EXDEV; none on FAT: EPERM; EIO from an rclone mount; a file at its link limit: EMLINK) the old
// copy is renamed into the versions folder, and where that is refused too (another file system,
// EIO) it is copied; either way it keeps its time and mode.
TEST_F(VersionsTest, AFailureToKeepAVersionLosesNothing) {
  struct Fault {
    OsCall kind;
    int n;
    int error;
    const char* path_part;
  };
  enum class Kept { kNot, kByRename, kByCopy };
  struct Case {
    const char* name;
    std::vector<Fault> faults;
    bool clean;
    Kept kept;
    const char* reason;  // with Kept::kNot
  } cases[] = {
      {"no link, full disk on the copy",
       {{OsCall::kLink, 1, EXDEV, "/versions/"},
        {OsCall::kClone, 1, EOPNOTSUPP, "/versions/"},
        {OsCall::kCopyRange, 1, ENOSPC, "/versions/"}},
       false,
       Kept::kNot,
       "No space left on device"},
      {"read-only versions folder",
       {{OsCall::kLink, 1, EROFS, "/versions/"}},
       false,
       Kept::kNot,
       "Read-only file system"},
      {"no link, and no space for the rename",
       {{OsCall::kLink, 1, EIO, "/versions/"}, {OsCall::kRename, 1, ENOSPC, "/versions/"}},
       false,
       Kept::kNot,
       "No space left on device"},
      // The fourth case's folder below the run folder cannot be made.
      {"no folder for the version",
       {{OsCall::kMkdir, 1, ENOSPC, "/case4"}},
       false,
       Kept::kNot,
       "No space left on device"},
      {"clean, no link, full disk",
       {{OsCall::kLink, 1, EXDEV, "/versions/"},
        {OsCall::kClone, 1, EOPNOTSUPP, "/versions/"},
        {OsCall::kCopyRange, 1, ENOSPC, "/versions/"}},
       true,
       Kept::kNot,
       "No space left on device"},
      {"clean, the copy's rename fails",
       {{OsCall::kLink, 1, EXDEV, "/versions/"}, {OsCall::kRename, 1, EIO, "/versions/"}},
       true,
       Kept::kNot,
       "Input/output error"},
      {"another file system",
       {{OsCall::kLink, 1, EXDEV, "/versions/"}},
       false,
       Kept::kByCopy,
       nullptr},
      {"no hard links (FAT)",
       {{OsCall::kLink, 1, EPERM, "/versions/"}},
       false,
       Kept::kByRename,
       nullptr},
      {"links fail (an rclone mount)",
       {{OsCall::kLink, 1, EIO, "/versions/"}},
       false,
       Kept::kByRename,
       nullptr},
      {"at the link limit",
       {{OsCall::kLink, 1, EMLINK, "/versions/"}},
       false,
       Kept::kByRename,
       nullptr},
      {"links and renames fail",
       {{OsCall::kLink, 1, EIO, "/versions/"}, {OsCall::kRename, 1, EIO, "/versions/"}},
       false,
       Kept::kByCopy,
       nullptr},
      {"clean, another file system",
       {{OsCall::kLink, 1, EXDEV, "/versions/"}},
       true,
       Kept::kByCopy,
       nullptr},
      {"clean, links fail",
       {{OsCall::kLink, 1, EIO, "/versions/"}},
       true,
       Kept::kByRename,
       nullptr},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "case" + std::to_string(++run) + "/f.txt";
    BackedUp(name, "old " + name, 0604);
    struct stat old_copy;
    ASSERT_EQ(stat(copy_of(name).c_str(), &old_copy), 0);
    if (c.clean) fs::remove(src(name));
    if (c.clean) {
      ScanForClean();
    } else {
      ScanSources();
    }
    const int before = static_cast<int>(engine_.RunMessages.Lines().value().size());
    {
      FaultOs os;
      for (const Fault& f : c.faults) os.FailNth(f.kind, f.n, f.error, f.path_part);
      ScopedOs installed(os);
      if (c.clean) {
        RunClean(engine_, 0);
      } else {
        RunBackup(engine_, 0);
      }
      for (const Fault& f : c.faults) EXPECT_EQ(os.Injected(f.kind), 1);
    }
    const std::vector<std::string> runs = Runs();
    ASSERT_FALSE(runs.empty());
    const std::string kept = versions() + "/" + runs.back() + below_target(name);
    const std::vector<std::string> lines = LinesAfter(before);
    if (c.kept == Kept::kNot) {
      EXPECT_EQ(ReadFile(copy_of(name)), "old " + name);
      EXPECT_FALSE(fs::exists(kept));
      EXPECT_EQ(std::ranges::count(
                    lines, "Error at: " + copy_of(name) + " → " + kept + " (" + c.reason + ")"),
                1);
      EXPECT_EQ(engine_.Tally.errors, 1);
    } else {
      EXPECT_EQ(ReadFile(kept), "old " + name);
      struct stat st;
      ASSERT_EQ(stat(kept.c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, kOldTime);
      EXPECT_EQ(st.st_mode & 07777, 0604u);
      EXPECT_EQ(st.st_nlink, 1u);  // no second name
      // A rename keeps the file itself; a copy is another.
      EXPECT_EQ(st.st_ino == old_copy.st_ino, c.kept == Kept::kByRename);
      if (c.clean) {
        EXPECT_FALSE(fs::exists(copy_of(name)));
      } else {
        EXPECT_EQ(ReadFile(copy_of(name)), "the source's content now");
      }
      EXPECT_EQ(std::ranges::count(lines, "Version kept: " + copy_of(name) + " → " + kept), 1);
      EXPECT_EQ(engine_.Tally.errors, 0);
    }
    for (const auto& entry : fs::recursive_directory_iterator(versions())) {
      EXPECT_FALSE(IsCopyTempName(entry.path().filename().string())) << entry.path();
    }
    // The next case's run finds nothing of this one to do.
    fs::remove(src(name));
    fs::remove(copy_of(name));
  }
}

// Once a way of keeping versions was refused, the run does not try it again: a link refused with
// EIO is tried for the first file only, and a rename refused after it for the first file only.
TEST_F(VersionsTest, AWayThatTheTargetRefusedIsNotTriedAgainInTheRun) {
  const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
  for (const bool renames_refused : {false, true}) {
    SCOPED_TRACE(renames_refused ? "no renames either" : "renames work");
    std::map<std::string, ino_t> old_copies;
    for (const std::string& name : names) {
      BackedUp(name, "old " + name, 0600);
      struct stat st;
      ASSERT_EQ(stat(copy_of(name).c_str(), &st), 0);
      old_copies[name] = st.st_ino;
    }
    ScanSources();
    FaultOs os;
    os.FailFrom(OsCall::kLink, 1, EIO, "/versions/");
    if (renames_refused) os.FailNth(OsCall::kRename, 1, EPERM, "/versions/");
    {
      ScopedOs installed(os);
      RunBackup(engine_, 0);
    }
    EXPECT_EQ(os.Calls(OsCall::kLink), 1);
    EXPECT_EQ(engine_.Tally.errors, 0);
    const std::string run = versions() + "/" + Runs().back();
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string kept = run + below_target(name);
      EXPECT_EQ(ReadFile(kept), "old " + name);
      EXPECT_EQ(ReadFile(copy_of(name)), "the source's content now");
      struct stat st;
      ASSERT_EQ(stat(kept.c_str(), &st), 0);
      EXPECT_EQ(st.st_ino == old_copies[name], !renames_refused);
    }
    // The next run keeps its versions in a run folder of its own.
    fs::remove_all(versions());
  }
}

// An old copy that cannot be looked at may well be there: a backup does not replace it, nor a
// clean delete it, as no version of it could be kept. The failure is an "Error at:" line that
// names its place in the run's folder of versions.
TEST_F(VersionsTest, AnOldCopyThatCannotBeLookedAtIsNeitherReplacedNorDeleted) {
  for (const bool clean : {false, true}) {
    SCOPED_TRACE(clean ? "clean" : "backup");
    const std::string name = clean ? "cleaned/f.txt" : "replaced/f.txt";
    BackedUp(name, "old " + name, 0604);
    if (clean) {
      fs::remove(src(name));
      ScanForClean();
    } else {
      ScanSources();
    }
    const int before = static_cast<int>(engine_.RunMessages.Lines().value().size());
    {
      FaultOs os;
      os.FailNth(OsCall::kStat, 1, EIO, copy_of(name));
      ScopedOs installed(os);
      if (clean) {
        RunClean(engine_, 0);
      } else {
        RunBackup(engine_, 0);
      }
      EXPECT_EQ(os.Injected(OsCall::kStat), 1);
    }
    EXPECT_EQ(ReadFile(copy_of(name)), "old " + name);
    EXPECT_TRUE(Runs().empty());
    const std::vector<std::string> lines = LinesAfter(before);
    const std::string error_start = "Error at: " + copy_of(name) + " → " + versions() + "/";
    const std::string error_end = below_target(name) + " (" + std::strerror(EIO) + ")";
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [&](const std::string& line) {
                                      return line.starts_with(error_start) &&
                                             line.ends_with(error_end);
                                    }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(engine_.Tally.errors, 1);
  }
}

// A backup file moved into the versions folder whose new copy then cannot take its place is
// moved back: the backup holds it as before the run, and no version of it is kept. Where even
// that fails, the version holds it, and the log says so before the error.
TEST_F(VersionsTest, AMovedBackupFileWhoseCopyFailsIsPutBack) {
  for (const bool put_back_fails : {false, true}) {
    SCOPED_TRACE(put_back_fails ? "the way back fails" : "put back");
    const std::string name = put_back_fails ? "lost/f.txt" : "back/f.txt";
    BackedUp(name, "old " + name, 0604);
    struct stat old_copy;
    ASSERT_EQ(stat(copy_of(name).c_str(), &old_copy), 0);
    ScanSources();
    const int before = static_cast<int>(engine_.RunMessages.Lines().value().size());
    {
      FaultOs os;
      os.FailFrom(OsCall::kLink, 1, EIO, "/versions/");
      // The new copy into the backup folder: no clone, and the disk is full.
      os.FailNth(OsCall::kClone, 1, EOPNOTSUPP, "/backup/");
      os.FailNth(OsCall::kCopyRange, 1, ENOSPC, "/backup/");
      // The rename into the versions folder works, the one back does not.
      if (put_back_fails) os.FailNth(OsCall::kRename, 2, EIO, "/versions/");
      ScopedOs installed(os);
      RunBackup(engine_, 0);
      EXPECT_EQ(os.Injected(OsCall::kCopyRange), 1);
      EXPECT_EQ(os.Injected(OsCall::kRename), put_back_fails ? 1 : 0);
    }
    const std::string kept = versions() + "/" + Runs().back() + below_target(name);
    const std::vector<std::string> lines = LinesAfter(before);
    const std::string error =
        "Error at: " + src(name) + " → " + copy_of(name) + " (No space left on device)";
    const std::string version_kept = "Version kept: " + copy_of(name) + " → " + kept;
    EXPECT_EQ(engine_.Tally.errors, 1);
    EXPECT_EQ(std::ranges::count(lines, error), 1) << ::testing::PrintToString(lines);
    const std::string holder = put_back_fails ? kept : copy_of(name);
    EXPECT_EQ(ReadFile(holder), "old " + name);
    struct stat st;
    ASSERT_EQ(stat(holder.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, old_copy.st_ino);
    EXPECT_EQ(st.st_mtim.tv_sec, kOldTime);
    EXPECT_EQ(fs::exists(put_back_fails ? copy_of(name) : kept), false);
    if (put_back_fails) {
      const auto said = std::ranges::find(lines, version_kept);
      ASSERT_NE(said, lines.end()) << ::testing::PrintToString(lines);
      EXPECT_LT(said, std::ranges::find(lines, error));
      // The next backup copies the file anew, into the empty place.
      Backup();
      EXPECT_EQ(ReadFile(copy_of(name)), "the source's content now");
      EXPECT_EQ(ReadFile(kept), "old " + name);
    } else {
      EXPECT_EQ(std::ranges::count(lines, version_kept), 0) << ::testing::PrintToString(lines);
    }
    // The next case's run finds nothing of this one to do.
    fs::remove(src(name));
    fs::remove(copy_of(name));
    fs::remove_all(versions());
  }
}

}  // namespace
}  // namespace korvisto
