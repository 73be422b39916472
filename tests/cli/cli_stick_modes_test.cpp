// A restore from a backup on a file system that keeps no permission bits (an exFAT stick shows
// 0777 on everything): the restored files and folders get sane modes, never world-writable, and
// only programs keep an execute bit. Skipped where the machine cannot mount the stick.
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

class CliStickModesTest : public testing::CliTreeTest {
 protected:
  mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(CliStickModesTest, ARestoreFromAStickGivesFilesAndFoldersTheModesOfTheUmask) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  std::string text = testing::ReadFile(config());
  text.replace(text.find("Zielverzeichnis=") + 16, target().size(), stick.path() + "/backup");
  WriteFile(config(), text);
  std::filesystem::remove(dir_ / "src/caf\xE9.txt");  // exFAT names are UTF-16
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
