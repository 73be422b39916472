// The drive of the target folder, unplugged and plugged again (MountedTarget: an ext4 image on a
// loop device, skipped where the machine cannot mount one), and a target that the running user
// cannot write: a run neither writes below an empty mount point nor fails once per file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliDriveTest : public testing::CliTreeTest {
 protected:
};

// The backup recorded that its target lay on the drive: unplugged, even --yes (as a timer runs
// it) stops with exit 3 and writes nothing on the disk beneath; plugged again, the backup runs.
TEST_F(CliDriveTest, ABackupOntoADriveThatIsNotMountedStopsAlsoWithYes) {
  testing::MountedTarget drive(dir_, testing::MountKind::kExt4);
  if (!drive.problem().empty()) GTEST_SKIP() << drive.problem();
  const std::string target = drive.path() + "/backup";
  SetTarget(target);
  const CliResult first = Run("backup", {"--yes"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;

  ASSERT_TRUE(drive.Unmount());
  WriteFile(dir_ / "src/a.txt", "alpha, changed");
  for (const char* command : {"backup", "compare", "clean"}) {
    SCOPED_TRACE(command);
    const CliResult refused = Run(command, {"--yes"});
    EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
    EXPECT_EQ(refused.err, "korvisto-cli: The drive of " + target + " is not mounted.\n");
    EXPECT_EQ(refused.err.find("--yes"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(drive.path()));
  }

  ASSERT_TRUE(drive.Mount());
  const CliResult again = Run("backup", {});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(ReadFile(target + dir_ / "src/a.txt"), "alpha, changed");
}

// An ordinary user whose target folder cannot be made, or cannot be written, is told so in one
// line, with exit 1, before anything is copied.
TEST_F(CliDriveTest, ATargetThatCannotBeWrittenIsSaidOnce) {
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "src").c_str(), 0755), 0);
  testing::MakeDirs(dir_ / "root-only/existing");
  ASSERT_EQ(chmod((dir_ / "root-only").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "root-only/existing").c_str(), 0755), 0);
  const std::string other_home = dir_ / "other-home";
  testing::MakeDirs(other_home);
  ASSERT_EQ(chown(other_home.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(config().c_str(), 0644), 0);
  testing::Environment env = Env();
  env["HOME"] = other_home;
  env["XDG_RUNTIME_DIR"] = std::nullopt;
  for (const std::string& target : {dir_ / "root-only/new", dir_ / "root-only/existing"}) {
    SCOPED_TRACE(target);
    SetTarget(target);
    const CliResult refused =
        testing::RunCli({"backup", "--yes", "--config", config()}, env, nullptr, "",
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    if (refused.status == 126 || refused.status == 127) GTEST_SKIP() << "no setpriv";
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_EQ(refused.err, "korvisto-cli: The target folder " + target +
                               " cannot be written: Permission denied. Nothing was changed.\n");
    EXPECT_EQ(refused.out.find("Error at:"), std::string::npos) << refused.out;
    EXPECT_FALSE(fs::exists(target + dir_ / "src"));
  }
}

}  // namespace
}  // namespace korvisto
