// The modes and owners of what runs write: a copy follows its source's chmod and chown without
// being copied again, a folder mirrored from a read-only source takes new files, and folders
// that a killed run left owner-only are mended by the next run that completes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/os.h"
#include "core/runs/backup_run.h"
#include "core/runs/restore_run.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::WriteFile;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

class FolderModesTest : public testing::EngineFixture {};

// A chmod u-s and, run as root, a chown of a source between two backups reach its copy, which
// keeps its content and inode, with one line each; the next run then leaves it alone.
// A mode changes on the copy itself; a new owner gets a new copy, read from the file that is
// now the source, as the copy's content may be another owner's.
TEST_F(FolderModesTest, ModeChangesReachTheCopyAndOwnerChangesCopyAnew) {
  WriteFile(src("tool"), "#!/bin/sh\n");
  ASSERT_EQ(chmod(src("tool").c_str(), 04755), 0);
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));
  const struct stat first = StatOf(copy_of("tool"));
  EXPECT_EQ(first.st_mode & 07777, 04755u);

  const std::string mode_line =
      "Permissions brought in line: " + src("tool") + " → " + copy_of("tool");
  const std::string copy_line = src("tool") + " → " + copy_of("tool");
  const struct {
    const char* change;
    int (*apply)(const char* path);
    mode_t mode;
    uid_t owner;
    const std::string& line;  // what the first run after the change logs
    bool same_inode;
  } steps[] = {
      {"chmod u-s", [](const char* path) { return chmod(path, 0755); }, 0755, first.st_uid,
       mode_line, true},
      {"chown", [](const char* path) { return chown(path, kNobody, kNobody); }, 0755, kNobody,
       copy_line, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    if (step.owner != first.st_uid && geteuid() != 0) continue;  // only root gives files away
    ASSERT_EQ(step.apply(src("tool").c_str()), 0);
    for (const int lines_expected : {1, 0}) {
      const int before = engine_.RunMessages.Count();
      ScanSources();
      ASSERT_TRUE(RunBackup(engine_, 0));
      const struct stat copy = StatOf(copy_of("tool"));
      EXPECT_EQ(copy.st_mode & 07777, step.mode);
      EXPECT_EQ(copy.st_uid, step.owner);
      EXPECT_EQ(copy.st_ino == first.st_ino, step.same_inode);
      EXPECT_EQ(engine_.ResultCount, step.same_inode ? 0 : lines_expected);
      const std::vector<std::string> log = LinesAfter(before);
      EXPECT_EQ(std::ranges::count(log, step.line), lines_expected)
          << ::testing::PrintToString(log);
    }
  }
}

// A killed run leaves the folders it made owner-only (and, run as root, root's); a later run
// that completes brings each folder it wrote or looked into in line with the folder it mirrors,
// also when it copies nothing: in the backup, and below a restore's root.
TEST_F(FolderModesTest, CompletedRunMendsFoldersLeftByAKilledOne) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders away";
  const struct {
    const char* run;
    std::string mirrored;  // the folder that the run reads from
    std::string written;   // the folder it mirrors it in
  } cases[] = {
      {"backup", src("work"), copy_of("work")},
      {"restore", dir_ / "backup/work", dir_ / "root/work"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    WriteFile(c.mirrored + "/key", "key");
    ASSERT_EQ(chmod(c.mirrored.c_str(), 0750), 0);
    ASSERT_EQ(chown(c.mirrored.c_str(), kNobody, kNobody), 0);
    WriteFile(c.written + "/key", "key");
    testing::SetMtime(c.written + "/key", 2'000'000'000);
    testing::SetMtime(c.mirrored + "/key", 2'000'000'000);
    ASSERT_EQ(chmod(c.written.c_str(), 0700), 0);  // as the killed run left it

    if (std::string(c.run) == "backup") {
      ScanSources();
      EXPECT_TRUE(RunBackup(engine_, 0));
    } else {
      engine_.ResetFileList();
      testing::AppendEntry(engine_, {c.mirrored + "/key", c.written + "/key", {}, 3});
      EXPECT_TRUE(RunRestore(engine_, kOnlyMissing, 0, dir_ / "root"));
    }
    EXPECT_EQ(engine_.ResultCount, 0);
    const struct stat written = StatOf(c.written);
    EXPECT_EQ(written.st_mode & 07777, 0750u);
    EXPECT_EQ(written.st_uid, kNobody);
    EXPECT_EQ(written.st_gid, kNobody);
  }
}

// A copy cut off by a kill leaves a file of the reserved name; a later backup or restore that
// writes into its folder removes it, and leaves other folders' files and other names alone.
TEST_F(FolderModesTest, LeftoversOfCutOffCopiesGoWhereARunWrites) {
  const struct {
    const char* run;
    std::string written;  // the folder that the run writes into
    std::string other;    // a folder it does not write into
  } cases[] = {
      {"backup", copy_of("work"), copy_of("quiet")},
      {"restore", dir_ / "root/work", dir_ / "root/quiet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    WriteFile(src("work/new.txt"), "new");
    WriteFile(dir_ / "backup/work/new.txt", "new");
    for (const std::string& folder : {c.written, c.other}) {
      WriteFile(folder + "/.korvisto-Ab12Cd.tmp", "cut off");
      WriteFile(folder + "/.korvisto-notmine.tmp", "a name of the user's");
    }
    engine_.ResetFileList();
    if (std::string(c.run) == "backup") {
      testing::AppendEntry(engine_, {src("work/new.txt"), copy_of("work/new.txt"), {}, 3});
      engine_.TargetBase = target() + "/";
      EXPECT_TRUE(RunBackup(engine_, 0));
    } else {
      testing::AppendEntry(engine_,
                           {dir_ / "backup/work/new.txt", dir_ / "root/work/new.txt", {}, 3});
      EXPECT_TRUE(RunRestore(engine_, kOnlyMissing, 0, dir_ / "root"));
    }
    EXPECT_EQ(ReadFile(c.written + "/new.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(c.written + "/.korvisto-Ab12Cd.tmp"));
    EXPECT_TRUE(std::filesystem::exists(c.written + "/.korvisto-notmine.tmp"));
    EXPECT_TRUE(std::filesystem::exists(c.other + "/.korvisto-Ab12Cd.tmp"));
  }
}

// A run stopped before its end leaves folders that exist as they are: it has not seen them all.
TEST_F(FolderModesTest, StoppedRunLeavesExistingFoldersAsTheyAre) {
  WriteFile(src("work/a.txt"), "a");
  WriteFile(copy_of("work/a.txt"), "a");
  ASSERT_EQ(chmod(src("work").c_str(), 0750), 0);
  ASSERT_EQ(chmod(copy_of("work").c_str(), 0700), 0);
  ScanSources();
  engine_.AbortRun = true;
  EXPECT_FALSE(RunBackup(engine_, 0));
  EXPECT_EQ(StatOf(copy_of("work")).st_mode & 07777, 0700u);
}

// A copy folder that mirrors a read-only source folder refuses the run's write (as it does for
// any user but root, here injected): the run makes it writable for its owner, copies, and gives
// it its mode back.
TEST_F(FolderModesTest, ReadOnlyCopyFolderTakesNewFilesAndKeepsItsMode) {
  WriteFile(src("ro/a.txt"), "a");
  ASSERT_EQ(chmod(src("ro").c_str(), 0555), 0);
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));
  EXPECT_EQ(StatOf(copy_of("ro")).st_mode & 07777, 0555u);

  ASSERT_EQ(chmod(src("ro").c_str(), 0755), 0);
  WriteFile(src("ro/b.txt"), "b");
  ASSERT_EQ(chmod(src("ro").c_str(), 0555), 0);
  ScanSources();
  testing::FaultOs os;
  os.FailNth(testing::OsCall::kOpen, 1, EACCES, ".korvisto-");
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(RunBackup(engine_, 0));
  }
  EXPECT_EQ(os.Injected(testing::OsCall::kOpen), 1);
  EXPECT_EQ(engine_.Tally.errors, 0);
  EXPECT_EQ(ReadFile(copy_of("ro/b.txt")), "b");
  EXPECT_EQ(StatOf(copy_of("ro")).st_mode & 07777, 0555u);
}

}  // namespace
}  // namespace korvisto
