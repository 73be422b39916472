// A backup onto an exFAT file system through its FUSE driver, the way USB sticks are used: whole
// seconds for times, no Unix owners or permission bits (MountedTarget: skipped where the machine
// cannot mount one).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliExfatTest : public testing::CliTreeTest {};

TEST_F(CliExfatTest, SecondBackupOntoAnExfatStickCopiesNothing) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string target = stick.path() + "/backup";
  SetTarget(target);
  // exFAT stores names in UTF-16: a name that is no valid UTF-8 cannot be made there (EILSEQ).
  fs::remove(dir_ / "src/caf\xE9.txt");

  const CliResult first = Run("backup", {"--yes"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.out.find(": Backup finished 2 Files copied\n"), std::string::npos) << first.out;
  EXPECT_NE(first.err.find("Permissions could not be kept on this target: " + target + "/ ("),
            std::string::npos)
      << first.err;
  for (const char* name : {"src/a.txt", "src/sub/b.bin"}) {
    EXPECT_EQ(ReadFile(target + dir_ / name), ReadFile(dir_ / name)) << name;
  }

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.out.find("→"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos) << second.out;

  // Compare sees the copies as the backup does: times as the stick stores them.
  const CliResult compare = Run("compare", {"--hash"});
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
  EXPECT_NE(compare.out.find("\n0 Files gave Errors\n"), std::string::npos) << compare.out;
}

// exFAT sees two names that differ only in case as one: the first by byte order is backed up,
// the other is an error of every backup, and one that can never be stored does not keep the
// backup due. Compare and clean take the stored one alone as the pair's copy.
TEST_F(CliExfatTest, NamesThatDifferOnlyInCaseAreOneCopyAndAnError) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string target = stick.path() + "/backup";
  SetTarget(target);
  fs::remove(dir_ / "src/caf\xE9.txt");
  WriteFile(dir_ / "src/readme.txt", "lower");
  WriteFile(dir_ / "src/README.txt", "upper");
  const std::string error = dir_ / "src/readme.txt" + " and " + dir_ / "src/README.txt" +
                            " differ only in case; this target does not tell them apart\n";

  const CliResult first = Run("backup", {"--yes"});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  EXPECT_NE(("\n" + first.err).find("\n" + error), std::string::npos) << first.err;
  EXPECT_NE(first.out.find(": Backup finished 3 Files copied\n1 names cannot be stored on this "
                           "target\n"),
            std::string::npos)
      << first.out;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(target + dir_ / "src")) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"README.txt", "a.txt", "sub"}));
  EXPECT_EQ(ReadFile(target + dir_ / "src/README.txt"), "upper");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_EQ(second.out.find("→"), std::string::npos) << second.out;
  EXPECT_NE(("\n" + second.err).find("\n" + error), std::string::npos) << second.err;
  EXPECT_EQ(ReadFile(target + dir_ / "src/README.txt"), "upper");

  const CliResult due = Run("backup", {"--if-due"});
  EXPECT_EQ(due.status, 0) << due.out << due.err;
  EXPECT_EQ(due.out.find("Start Backup"), std::string::npos) << due.out;
  EXPECT_NE(due.out.find("Next Backup at "), std::string::npos) << due.out;

  const CliResult compare = Run("compare", {"--hash"});
  EXPECT_EQ(compare.status, 1) << compare.out << compare.err;
  EXPECT_NE(("\n" + compare.err).find("\n" + error), std::string::npos) << compare.err;
  EXPECT_NE(compare.out.find("\n0 Files gave Errors\n"), std::string::npos) << compare.out;

  const CliResult clean = Run("clean", {});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out.find("Deleted: "), std::string::npos) << clean.out;
  EXPECT_EQ(ReadFile(target + dir_ / "src/README.txt"), "upper");
}

// A restore onto a stick: exFAT offers neither a rename that refuses an existing name nor hard
// links, and a restored file must still never replace one that is there.
TEST_F(CliExfatTest, RestoreOntoAnExfatStickWritesMissingFilesAndKeepsOthers) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  fs::remove(dir_ / "src/caf\xE9.txt");
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  const std::string root = stick.path() + "/root";
  WriteFile(root + dir_ / "src/a.txt", "already there");

  const CliResult restore = Run("restore", {"--to", root});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  EXPECT_EQ(ReadFile(root + dir_ / "src/sub/b.bin"), ReadFile(dir_ / "src/sub/b.bin"));
  EXPECT_EQ(ReadFile(root + dir_ / "src/a.txt"), "already there");
}

// A versions folder on another file system than the target: the old copy cannot get a second
// name there and is copied, keeping its content and time.
TEST_F(CliExfatTest, VersionsOnAnotherFileSystemAreCopies) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string versions = stick.path() + "/versions";
  const CliResult set = Run("set", {"versions", versions});
  ASSERT_EQ(set.status, 0) << set.out << set.err;
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  testing::SetMtime(copy_of("src/a.txt"), 1'600'000'000);
  WriteFile(dir_ / "src/a.txt", "alpha, changed");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(versions)) {
    runs.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(runs.size(), 1u);
  const std::string kept = versions + "/" + runs.front() + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(kept), "alpha");
  struct stat st;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
  EXPECT_NE(second.out.find("Version kept: " + copy_of("src/a.txt") + " → " + kept + "\n"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha, changed");
}

}  // namespace
}  // namespace korvisto
