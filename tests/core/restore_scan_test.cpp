#include "core/restore_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  CollectRestoreFiles(engine_, backup(), dir_ / "root");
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

TEST_F(RestoreScanTest, PrefixPlaceIsTakenWhereItsFolderExists) {
  testing::MakeDirs(dir_ / "home/anna/work/docs");
  engine_.IgnorePrefix = dir_ / "home/anna/";
  CollectRestoreFiles(engine_, backup(), "/");
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, "/other/c.txt");
  EXPECT_EQ(entries[1].second, dir_ / "home/anna/work/docs/a.txt");
  EXPECT_EQ(entries[2].second, "/work/docs/sub/b.txt");
}

TEST_F(RestoreScanTest, ExcludedFoldersMatchBackupPathsByText) {
  engine_.ExcludedFolders = {dir_ / "back"};  // a source folder that prefixes the backup path
  CollectRestoreFiles(engine_, backup(), "/");
  EXPECT_EQ(engine_.FileCount, 0);
}

TEST_F(RestoreScanTest, EmptyBackupFolderScansAndLogsNothing) {
  CollectRestoreFiles(engine_, "", "/");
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

TEST_F(RestoreScanTest, EmptyFolderToRestoreIsLoggedAndFindsNothing) {
  CollectFolderRestoreFiles(engine_, backup(), "", "/");
  EXPECT_EQ(engine_.FileCount, 0);
  ASSERT_EQ(engine_.RunMessages.Count(), 1);
  EXPECT_TRUE(engine_.RunMessages[0].ends_with(": Search Files for Restore in "));
}

}  // namespace
}  // namespace korvisto
