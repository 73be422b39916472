// Names that a USB stick's exFAT or an NTFS drive with Windows names refuse ("Meeting 10:30.txt",
// a control character, bytes that are not UTF-8) are stored there under look-alikes and come back
// as they were in every command (MountedTarget: skipped where the machine cannot mount one).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MountKind;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// A file of the source folder src/Why?, its content, and its name in the mirror on each target.
struct Named {
  std::string name;
  std::string exfat;
  std::string ntfs;
};

const std::vector<Named>& Files() {
  static const std::vector<Named> files = {
      {"Meeting 10:30.txt", "Meeting 10：30.txt", "Meeting 10：30.txt"},
      {"Who?.txt", "Who？.txt", "Who？.txt"},
      {"say \"hi\".txt", "say ＂hi＂.txt", "say ＂hi＂.txt"},
      {"bell\a.txt", "bell␇.txt", "bell␇.txt"},
      {"caf\xE9.txt", "caf‛E9.txt", "caf‛E9.txt"},
      {"already：.txt", "already‛：.txt", "already‛：.txt"},
      {"ends in a dot.", "ends in a dot.", "ends in a dot．"},
      {"read-only.txt", "read-only.txt", "read-only.txt"},
  };
  return files;
}

class CliStoredNamesTest : public testing::CliTreeTest,
                           public ::testing::WithParamInterface<MountKind> {
 protected:
  // Fills src/Why? and points the configuration at a backup on the mounted stick `stick`.
  void SetUpOn(const std::string& stick) {
    for (const Named& file : Files())
      WriteFile(dir_ / ("src/Why?/" + file.name), "of " + file.name);
    chmod((dir_ / "src/Why?/read-only.txt").c_str(), 0444);
    target_ = stick + "/backup";
    SetTarget(target_);
  }
  // The file `file` of src/Why? as the mirror holds it.
  std::string Stored(const Named& file) const {
    return target_ +
           dir_ / ("src/Why？/" + (GetParam() == MountKind::kExfat ? file.exfat : file.ntfs));
  }
  std::string source(const std::string& name) const { return dir_ / ("src/Why?/" + name); }
  // The place of the source `name` below the backup, as the log names it.
  std::string copy(const std::string& name) const { return target_ + source(name); }

  std::string target_;
};

TEST_P(CliStoredNamesTest, RefusedNamesAreStoredUnderLookAlikesAndComeBack) {
  const testing::MountedTarget stick(dir_, GetParam());
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  SetUpOn(stick.path());

  const CliResult first = Run("backup", {"--yes"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  for (const Named& file : Files()) {
    EXPECT_EQ(ReadFile(Stored(file)), "of " + file.name) << file.name;
  }
  EXPECT_EQ(ReadFile(target_ + dir_ / "src/caf‛E9.txt"), "latin-1 name");
  // The log names the copies by their sources' names.
  EXPECT_NE(first.out.find(source("Who?.txt") + " → " + copy("Who?.txt") + "\n"), std::string::npos)
      << first.out;

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos) << second.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--hash"}}) {
    const CliResult compare = Run("compare", args);
    EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
    EXPECT_NE(compare.out.find("\n0 Files gave Errors\n"), std::string::npos) << compare.out;
  }

  const std::string root = dir_ / "root";
  const CliResult restore = Run("restore", {"--to", root});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  const std::string folder_root = dir_ / "folder-root";
  const CliResult folder = Run("restore-folder", {dir_ / "src/Why?", "--to", folder_root});
  EXPECT_EQ(folder.status, 0) << folder.out << folder.err;
  for (const Named& file : Files()) {
    EXPECT_EQ(ReadFile(root + source(file.name)), "of " + file.name) << file.name;
    EXPECT_EQ(ReadFile(folder_root + source(file.name)), "of " + file.name) << file.name;
  }
  EXPECT_EQ(ReadFile(root + dir_ / "src/caf\xE9.txt"), "latin-1 name");

  // Every copy's source is there: nothing to clean. Then one source goes, and only its copy.
  const CliResult none = Run("clean", {"--dry-run"});
  EXPECT_EQ(none.status, 0) << none.out << none.err;
  EXPECT_EQ(none.out, "");
  fs::remove(source("Meeting 10:30.txt"));
  const CliResult clean = Run("clean", {});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_NE(clean.out.find("Deleted: " + copy("Meeting 10:30.txt") + "\n"), std::string::npos)
      << clean.out;
  EXPECT_NE(clean.out.find(": Finish Delete/Clear Run 1 Files were deleted"), std::string::npos)
      << clean.out;
  EXPECT_FALSE(fs::exists(Stored(Files()[0])));
  EXPECT_TRUE(fs::exists(Stored(Files()[1])));
}

// A version of a file with a refused name is kept under its stored name on the stick, and the
// versions command names it by its source's name.
TEST_P(CliStoredNamesTest, VersionsOfRefusedNamesAreKeptAndListedByTheirSourceNames) {
  const testing::MountedTarget stick(dir_, GetParam());
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  SetUpOn(stick.path());
  const std::string versions = stick.path() + "/versions";
  ASSERT_EQ(Run("set", {"versions", versions}).status, 0);
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  WriteFile(source("Who?.txt"), "changed, and longer");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(versions)) {
    runs.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(runs.size(), 1u);
  const std::string place = versions + "/" + runs.front() + source("Who?.txt");
  EXPECT_EQ(ReadFile(versions + "/" + runs.front() + dir_ / "src/Why？/Who？.txt"), "of Who?.txt");
  EXPECT_NE(second.out.find("Version kept: " + copy("Who?.txt") + " → " + place + "\n"),
            std::string::npos)
      << second.out;

  const CliResult listed = Run("versions", {dir_ / "src/Why?"});
  EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
  EXPECT_NE(listed.out.find("  " + runs.front() + "  "), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" bytes  " + source("Who?.txt") + "\n"), std::string::npos)
      << listed.out;
  // Handed on to other programs, a version is the file as it lies on the stick.
  const CliResult null = Run("versions", {source("Who?.txt"), "--null"});
  EXPECT_EQ(null.out, versions + "/" + runs.front() + dir_ / "src/Why？/Who？.txt" + '\0');
}

INSTANTIATE_TEST_SUITE_P(Sticks, CliStoredNamesTest,
                         ::testing::Values(MountKind::kExfat, MountKind::kNtfs),
                         [](const ::testing::TestParamInfo<MountKind>& info) {
                           return info.param == MountKind::kExfat ? "Exfat" : "Ntfs";
                         });

}  // namespace
}  // namespace korvisto
