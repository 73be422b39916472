#include "core/restore_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::RecordingHost;
using testing::TempDir;
using testing::WriteFile;

class RestoreScanTest : public ::testing::Test {
 protected:
  RestoreScanTest() : engine_(host_, settings_, Locale{}) {
    WriteFile(backup() + "/work/docs/a.txt", "a");
    WriteFile(backup() + "/work/docs/sub/b.txt", "b");
    WriteFile(backup() + "/work/docs/.korvisto-Ab12Cd.tmp", "left over by a killed copy");
    WriteFile(backup() + "/other/c.txt", "c");
  }

  std::string backup() const { return dir_ / "backup"; }

  // (FileName, Destname) of every entry, sorted: the order within a folder is the listing's.
  std::vector<std::pair<std::string, std::string>> Entries() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < engine_.FileCount; ++i) {
      const Dateirec& e = engine_.FileList[static_cast<size_t>(i)];
      entries.emplace_back(e.FileName, e.Destname);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  Engine engine_;
};

TEST_F(RestoreScanTest, WholeBackupMapsOntoTheRootAndSkipsTemporaryFiles) {
  CollectRestoreFiles(engine_, backup(), dir_ / "root", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.TargetBase, dir_ / "root/");
  EXPECT_EQ(engine_.SourceBase, backup() + "/");
  EXPECT_NE(engine_.RunMessages[0].find(": Search Files for Restore in " + backup()),
            std::string::npos);
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {backup() + "/other/c.txt", dir_ / "root/other/c.txt"},
                           {backup() + "/work/docs/a.txt", dir_ / "root/work/docs/a.txt"},
                           {backup() + "/work/docs/sub/b.txt", dir_ / "root/work/docs/sub/b.txt"},
                       }));
}

TEST_F(RestoreScanTest, CleanScanIncludesLeftovers) {
  CollectRestoreFiles(engine_, backup(), dir_ / "root", CopyLeftovers::kInclude);
  EXPECT_EQ(engine_.FileCount, 4);
  EXPECT_EQ(Entries()[1].first, backup() + "/work/docs/.korvisto-Ab12Cd.tmp");
}

// Nothing a link inside the backup leads to is read as part of it: each link is passed over
// with one line, and a folder link is not entered.
TEST_F(RestoreScanTest, LinksInsideTheBackupArePassedOverWithALine) {
  WriteFile(dir_ / "outside/secret.txt", "not part of the backup");
  std::filesystem::create_symlink(dir_ / "outside", backup() + "/work/folder-link");
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", backup() + "/other/file-link");
  CollectRestoreFiles(engine_, backup(), dir_ / "root", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.FileCount, 3);
  for (int i = 0; i < engine_.FileCount; ++i) {
    EXPECT_EQ(engine_.FileList[static_cast<size_t>(i)].FileName.find("outside"), std::string::npos);
  }
  const std::vector<std::string>& lines = engine_.RunMessages.lines();
  for (const std::string link : {"/work/folder-link", "/other/file-link"}) {
    EXPECT_EQ(std::ranges::count(lines, "Link in the backup passed over: " + backup() + link), 1)
        << link;
  }
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// The backup folder itself may be a link: the user chose it.
TEST_F(RestoreScanTest, BackupFolderItselfMayBeALink) {
  std::filesystem::create_symlink(backup(), dir_ / "backup-link");
  CollectRestoreFiles(engine_, dir_ / "backup-link", dir_ / "root", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.FileCount, 3);
}

TEST_F(RestoreScanTest, PrefixPlaceIsTakenWhereItsFolderExists) {
  testing::MakeDirs(dir_ / "home/anna/work/docs");
  engine_.IgnorePrefix = dir_ / "home/anna/";
  CollectRestoreFiles(engine_, backup(), "/", CopyLeftovers::kPassOver);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, "/other/c.txt");
  EXPECT_EQ(entries[1].second, dir_ / "home/anna/work/docs/a.txt");
  EXPECT_EQ(entries[2].second, "/work/docs/sub/b.txt");
}

TEST_F(RestoreScanTest, ExcludedFoldersMatchBackupPathsByText) {
  engine_.ExcludedFolders = {dir_ / "back"};  // a source folder that prefixes the backup path
  CollectRestoreFiles(engine_, backup(), "/", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.FileCount, 0);
}

TEST_F(RestoreScanTest, EmptyBackupFolderScansAndLogsNothing) {
  CollectRestoreFiles(engine_, "", "/", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_EQ(engine_.TargetBase, "");
}

TEST_F(RestoreScanTest, FolderRestoreKeepsSubfoldersAndIgnoresExclusions) {
  engine_.ExcludedFolders = {backup()};
  const std::string folder = "/work/docs";
  // The backup keeps /work/docs at <backup>/work/docs.
  CollectFolderRestoreFiles(engine_, backup(), folder, "/");
  EXPECT_EQ(engine_.TargetBase, "/work/docs/");
  EXPECT_EQ(engine_.SourceBase, backup() + "/work/docs/");
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {backup() + "/work/docs/a.txt", "/work/docs/a.txt"},
                           {backup() + "/work/docs/sub/b.txt", "/work/docs/sub/b.txt"},
                       }));
  EXPECT_NE(engine_.RunMessages[0].find(": Search Files for Restore in /work/docs"),
            std::string::npos);
}

TEST_F(RestoreScanTest, FolderThatTheBackupDoesNotHoldIsAnError) {
  CollectFolderRestoreFiles(engine_, backup(), "/not/backed/up", "/");
  EXPECT_EQ(engine_.FileCount, 0);
  EXPECT_EQ(engine_.RunMessages.lines().back(), "Folder not found: " + backup() + "/not/backed/up");
  EXPECT_EQ(engine_.Tally.errors, 1);
}

TEST_F(RestoreScanTest, EmptyFolderToRestoreIsLoggedAndFindsNothing) {
  CollectFolderRestoreFiles(engine_, backup(), "", "/");
  EXPECT_EQ(engine_.FileCount, 0);
  ASSERT_EQ(engine_.RunMessages.Count(), 1);
  EXPECT_TRUE(engine_.RunMessages[0].ends_with(": Search Files for Restore in "));
}

}  // namespace
}  // namespace korvisto
