// korvisto-cli where backups are kept in practice: a run of another process on the same target,
// a job folder that is gone, and a run by a user who may not give files away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "cli/cli_fixture.h"
#include "core/commands.h"
#include "core/platform/file_lock.h"
#include "core/run_lock.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliTargetSafetyTest : public testing::CliTreeTest {};

// A second run on the same target folder, here while this test process holds it, is refused
// with exit status 2 and a message, and changes nothing.
TEST_F(CliTargetSafetyTest, RunIsRefusedWhileAnotherProcessWorksOnTheTarget) {
  MakeDirs(target());
  std::optional<std::string> lock_file;
  {
    // The environment of the runs: their per-user folder holds the lock.
    const ScopedEnv home_dir("HOME", home());
    const ScopedEnv config_home("XDG_CONFIG_HOME", std::nullopt);
    lock_file = RunLockFile(target());
  }
  ASSERT_TRUE(lock_file);
  {
    FileLock other_run(*lock_file);
    ASSERT_EQ(other_run.TryLock(), 0);
    for (const std::string command : {"backup", "restore", "compare", "clean"}) {
      SCOPED_TRACE(command);
      const CliResult refused = Run(command, {});
      EXPECT_EQ(refused.status, 2);
      EXPECT_EQ(refused.err, "korvisto-cli: " + TargetBusyText(target()) + "\n");
    }
    EXPECT_FALSE(fs::exists(copy_of("src/a.txt")));
  }
  const CliResult done = Run("backup", {});
  EXPECT_EQ(done.status, 0) << done.err;
  ExpectMirrored("src/a.txt");
}

TEST_F(CliTargetSafetyTest, MissingJobFolderIsAnError) {
  MakeDirs(target());
  std::string text = ReadFile(config());
  text.replace(text.find("Anzahl=1"), 8,
               "Anzahl=2\nVerzeichnis2=" + dir_ / "gone" + "\nFilter2=*.*\nAusschluss2=No");
  WriteFile(config(), text);
  const CliResult result = Run("backup", {});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(("\n" + result.out).find("\nFolder not found: " + dir_ / "gone" + "\n"),
            std::string::npos)
      << result.out;
  ExpectMirrored("src/a.txt");
  EXPECT_FALSE(fs::exists(app_data() + "korvisto.ini"));  // no date for an incomplete backup
}

// Run by a user who may not give files away, a backup of another user's set-ID program keeps
// the data but never the set-ID bits: the copy belongs to the user who ran it.
TEST_F(CliTargetSafetyTest, UnprivilegedRunNeverLeavesASetIdCopyOfAnotherOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare files of two users";
  constexpr uid_t kNobody = 65534;
  WriteFile(dir_ / "src/tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod((dir_ / "src/tool").c_str(), 06755), 0);
  ASSERT_EQ(chmod((dir_ / "src/sub/b.bin").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  for (const std::string& own : {home(), runtime(), target()}) {
    MakeDirs(own);
    ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0) << own;
  }
  const CliResult result = Run(
      "backup", {}, nullptr, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  struct stat copy {};
  ASSERT_EQ(stat(copy_of("src/tool").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_uid, kNobody);
  EXPECT_EQ(copy.st_mode & 07777, 0755u);
  EXPECT_EQ(ReadFile(copy_of("src/tool")), "#!/bin/sh\n");
  EXPECT_NE(result.out.find("Owners could not be kept on this target: " + target() + "/ (" +
                            std::strerror(EPERM) + "); set-ID bits were left off\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace korvisto
