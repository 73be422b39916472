// Backups onto a network share as users mount one: a folder served by `rclone serve webdav` on
// 127.0.0.1 and mounted with `rclone mount --vfs-cache-mode writes` (MountedTarget: skipped where
// the machine cannot mount one). Such a mount answers every hard link with EIO, renames nothing
// with RENAME_NOREPLACE, keeps no times of its own, and uploads a file some seconds after it was
// written, when the file takes the time of the upload (what a copy makes of that, without a mount
// to time it, file_copy_test's MovingFactsAreSettledOrRetriedOnce shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliWebdavTest : public testing::CliTreeTest {
 protected:
  CliWebdavTest() {
    // A handful of files; a name that is no UTF-8 is rclone's own matter.
    fs::remove(dir_ / "src/caf\xE9.txt");
    for (const char* name : {"src/c.txt", "src/sub/d.txt", "src/sub/deeper/e.bin"}) {
      WriteFile(dir_ / name, std::string("content of ") + name);
    }
  }

  // The source files, below src/.
  std::vector<std::string> Sources() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "src")) {
      if (entry.is_regular_file()) names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Restores the backup below `root`: every file, with its content.
  void ExpectRestoredBelow(const std::string& root) {
    const CliResult restore = Run("restore", {"--to", root});
    EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
    EXPECT_EQ(restore.out.find("Error at:"), std::string::npos) << restore.out;
    for (const std::string& source : Sources()) {
      EXPECT_EQ(ReadFile(root + source), ReadFile(source)) << source;
    }
  }
};

// A changed file is backed up on a share without hard links: the old copy is moved into the
// versions folder on the same share, and the new copy takes its place.
TEST_F(CliWebdavTest, AChangedFileIsBackedUpAndItsOldCopyKept) {
  const testing::MountedTarget share(dir_, testing::MountKind::kWebdav);
  if (!share.problem().empty()) GTEST_SKIP() << share.problem();
  const std::string target = share.path() + "/backup";
  const std::string versions = share.path() + "/versions";
  SetTarget(target);
  const CliResult set = Run("set", {"versions", versions});
  ASSERT_EQ(set.status, 0) << set.out << set.err;
  const CliResult first = Run("backup", {"--yes"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  WriteFile(dir_ / "src/a.txt", "alpha, changed");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.out.find("Error at:"), std::string::npos) << second.out;
  const std::string copy = target + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(copy), "alpha, changed");
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(versions)) {
    runs.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(runs.size(), 1u);
  const std::string kept = versions + "/" + runs.front() + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(kept), "alpha");
  EXPECT_NE(second.out.find("Version kept: " + copy + " → " + kept + "\n"), std::string::npos)
      << second.out;
}

// A restore right after a backup, while rclone still holds the files in its cache, restores every
// file: from the share, and onto it (where no link can refuse a taken name).
TEST_F(CliWebdavTest, ARestoreRightAfterABackupRestoresEveryFile) {
  const testing::MountedTarget share(dir_, testing::MountKind::kWebdav);
  if (!share.problem().empty()) GTEST_SKIP() << share.problem();
  SetTarget(share.path() + "/backup");
  const CliResult backup = Run("backup", {"--yes"});
  ASSERT_EQ(backup.status, 0) << backup.out << backup.err;

  {
    SCOPED_TRACE("from the share");
    ExpectRestoredBelow(dir_ / "restored");
  }
  {
    SCOPED_TRACE("onto the share");
    ExpectRestoredBelow(share.path() + "/restored");
  }
}

}  // namespace
}  // namespace korvisto
