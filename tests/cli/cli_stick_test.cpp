// Backups onto an exFAT stick, which keeps no permission bits (it shows 0777 on everything): what
// the stick cannot hold is told once, and a restore from it gives the restored files and folders
// sane modes, never world-writable, with an execute bit only for programs. Skipped where the
// machine cannot mount the stick.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::WriteFile;

class CliStickTest : public testing::CliTreeTest {
 protected:
  // Points the job list at a folder on `stick`.
  void TargetOn(const testing::MountedTarget& stick) {
    SetTarget(stick.path() + "/backup");
    std::filesystem::remove(dir_ / "src/caf\xE9.txt");  // exFAT names are UTF-16
  }

  mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(CliStickTest, WhatTheStickCannotHoldIsToldInTheFirstBackupAndShown) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  TargetOn(stick);
  const std::string told = "Permissions could not be kept on this target: ";

  const CliResult first = Run("backup", {"--yes", "-v"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.err.find(told), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("Target file system: " + stick.path() +
                           "/backup (names that differ only in case are one name; "),
            std::string::npos)
      << first.err;
  WriteFile(dir_ / "src/a.txt", "alpha, longer");
  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(" → "), std::string::npos) << second.out;  // a copy was made
  EXPECT_EQ(second.err.find(told), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find("Target file system: "), std::string::npos) << second.err;  // -v only

  const CliResult show = Run("show", {});
  EXPECT_NE(show.out.find("\nTarget file system: names that differ only in case are one name; "),
            std::string::npos)
      << show.out;
  EXPECT_NE(show.out.find("no permission bits"), std::string::npos) << show.out;
}

TEST_F(CliStickTest, ARestoreFromAStickGivesFilesAndFoldersTheModesOfTheUmask) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  TargetOn(stick);
  WriteFile(dir_ / "src/run.sh", "#!/bin/sh\necho hi\n");
  WriteFile(dir_ / "src/tool", std::string("\x7f"
                                           "ELF\x02\x01\x01",
                                           7));
  chmod((dir_ / "src/run.sh").c_str(), 0755);
  chmod((dir_ / "src/tool").c_str(), 0700);
  chmod((dir_ / "src/sub").c_str(), 0700);
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  const mode_t old_mask = umask(027);

  const std::string root = dir_ / "restored";
  const CliResult restore = Run("restore", {"--to", root});
  umask(old_mask);
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  const std::string src = root + dir_ / "src";
  EXPECT_EQ(ModeOf(src + "/a.txt"), 0640u);
  EXPECT_EQ(ModeOf(src + "/sub/b.bin"), 0640u);
  EXPECT_EQ(ModeOf(src + "/run.sh"), 0750u);
  EXPECT_EQ(ModeOf(src + "/tool"), 0750u);
  EXPECT_EQ(ModeOf(src + "/sub"), 0750u);
  EXPECT_EQ(ModeOf(src), 0750u);
  EXPECT_EQ(testing::ReadFile(src + "/run.sh"), "#!/bin/sh\necho hi\n");
}

}  // namespace
}  // namespace korvisto
