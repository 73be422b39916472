/*
 * Checks the two scans that fill an engine's file list with pairs of backup path and place to
 * restore to: one over the whole backup, one over a single folder. The fixture puts four small
 * files into a backup folder; a test sets engine options, runs a scan, then reads the list, the
 * base paths, the log or the error tally. Nothing is restored here, so places such as /work/docs
 * need not exist.
 */
#include "core/runs/restore_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/engine_fixture.h"

namespace korvisto {
namespace {

using testing::WriteFile;

class RestoreScanTest : public testing::EngineFixture {
 protected:
  // Three ordinary files and one leftover: a scan that passes over leftovers finds 3, one that
  // includes them 4. The counts and sorted positions in the tests rest on this set.
  RestoreScanTest() {
    WriteFile(bak("work/docs/a.txt"), "a");
    WriteFile(bak("work/docs/sub/b.txt"), "b");
    WriteFile(bak("work/docs/.korvisto-Ab12Cd.tmp"), "left over by a killed copy");
    WriteFile(bak("other/c.txt"), "c");
  }

  // Entries() sorted: the order within a folder is the listing's.
  std::vector<std::pair<std::string, std::string>> SortedEntries() const {
    // Pairs compare by backup path first, so an index into the result follows the backup's paths,
    // not the places restored to.
    auto entries = Entries();
    std::sort(entries.begin(), entries.end());
    return entries;
  }
};

TEST_F(RestoreScanTest, WholeBackupMapsOntoTheRootAndSkipsTemporaryFiles) {
  CollectRestoreFiles(engine_, target(), dir_ / "root", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.TargetBase, dir_ / "root/");
  EXPECT_EQ(engine_.SourceBase, target() + "/");
  EXPECT_NE(engine_.RunMessages.Line(0).value().find(": Search Files for Restore in " + target()),
            std::string::npos);
  EXPECT_EQ(SortedEntries(), (std::vector<std::pair<std::string, std::string>>{
                                 {bak("other/c.txt"), dir_ / "root/other/c.txt"},
                                 {bak("work/docs/a.txt"), dir_ / "root/work/docs/a.txt"},
                                 {bak("work/docs/sub/b.txt"), dir_ / "root/work/docs/sub/b.txt"},
                             }));
}

TEST_F(RestoreScanTest, CleanScanIncludesLeftovers) {
  CollectRestoreFiles(engine_, target(), dir_ / "root", CopyLeftovers::kInclude);
  EXPECT_EQ(engine_.FileCount, 4);
  // Position 1, since other/ sorts before work/ and '.' before the 'a' of a.txt.
  EXPECT_EQ(SortedEntries()[1].first, target() + "/work/docs/.korvisto-Ab12Cd.tmp");
}

// Nothing a link inside the backup leads to is read as part of it: each link is an entry of its
// own, to be made again as a link, and a folder link is not entered.
TEST_F(RestoreScanTest, LinksInsideTheBackupAreEntriesOfTheirOwn) {
  WriteFile(dir_ / "outside/secret.txt", "not part of the backup");
  std::filesystem::create_symlink(dir_ / "outside", target() + "/work/folder-link");
  std::filesystem::create_symlink(dir_ / "outside/secret.txt", target() + "/other/file-link");
  CollectRestoreFiles(engine_, target(), dir_ / "root", CopyLeftovers::kPassOver);
  // Three ordinary files and two links. Listing folder-link's one file in place of the link would
  // also give 5, so the links are compared by name as well.
  ASSERT_EQ(engine_.FileCount, 5);
  std::vector<std::string> links;
  for (int i = 0; i < engine_.FileCount; ++i) {
    const Dateirec entry = engine_.FileList[static_cast<size_t>(i)];
    EXPECT_EQ(entry.FileName.find("outside"), std::string::npos);
    if (entry.Link) links.push_back(entry.FileName);
  }
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<std::string>{target() + "/other/file-link",
                                             target() + "/work/folder-link"}));
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// The backup folder itself may be a link: the user chose it.
TEST_F(RestoreScanTest, BackupFolderItselfMayBeALink) {
  std::filesystem::create_symlink(target(), dir_ / "backup-link");
  CollectRestoreFiles(engine_, dir_ / "backup-link", dir_ / "root", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.FileCount, 3);
}

// The choice is made file by file, from the folder that directly holds it. home/anna/work/docs
// exists, so a.txt goes there; home/anna/work/docs/sub and home/anna/other do not, so b.txt and
// c.txt keep their places under /.
TEST_F(RestoreScanTest, PrefixPlaceIsTakenWhereItsFolderExists) {
  testing::MakeDirs(dir_ / "home/anna/work/docs");
  engine_.IgnorePrefix = dir_ / "home/anna/";
  CollectRestoreFiles(engine_, target(), "/", CopyLeftovers::kPassOver);
  const auto entries = SortedEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, "/other/c.txt");
  EXPECT_EQ(entries[1].second, dir_ / "home/anna/work/docs/a.txt");
  EXPECT_EQ(entries[2].second, "/work/docs/sub/b.txt");
}

TEST_F(RestoreScanTest, ExcludedFoldersMatchBackupPathsByText) {
  // The entry has no closing slash, and this test makes no folder of that name: it is enough that
  // the backup's paths start with the same characters.
  engine_.ExcludedFolders = {dir_ / "back"};  // a source folder that prefixes the backup path
  CollectRestoreFiles(engine_, target(), "/", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.FileCount, 0);
}

TEST_F(RestoreScanTest, EmptyBackupFolderScansAndLogsNothing) {
  // An empty backup path ends the scan before it logs or sets a base, while the folder scan given
  // an empty folder still logs its search line.
  CollectRestoreFiles(engine_, "", "/", CopyLeftovers::kPassOver);
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_EQ(engine_.TargetBase, "");
}

TEST_F(RestoreScanTest, FolderRestoreKeepsSubfoldersAndIgnoresExclusions) {
  // Excluding the whole backup would leave the whole scan empty; a folder asked for by name is
  // listed all the same.
  engine_.ExcludedFolders = {target()};
  const std::string folder = "/work/docs";
  // The backup keeps /work/docs at <backup>/work/docs.
  CollectFolderRestoreFiles(engine_, target(), folder, "/");
  EXPECT_EQ(engine_.TargetBase, "/work/docs/");
  EXPECT_EQ(engine_.SourceBase, bak("work/docs/"));
  EXPECT_EQ(SortedEntries(), (std::vector<std::pair<std::string, std::string>>{
                                 {bak("work/docs/a.txt"), "/work/docs/a.txt"},
                                 {bak("work/docs/sub/b.txt"), "/work/docs/sub/b.txt"},
                             }));
  EXPECT_NE(engine_.RunMessages.Line(0).value().find(": Search Files for Restore in /work/docs"),
            std::string::npos);
}

TEST_F(RestoreScanTest, FolderThatTheBackupDoesNotHoldIsAnError) {
  CollectFolderRestoreFiles(engine_, target(), "/not/backed/up", "/");
  EXPECT_EQ(engine_.FileCount, 0);
  // The search line names the source folder, but this error names the path inside the backup where
  // it was looked for.
  EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
            "Folder not found: " + target() + "/not/backed/up");
  EXPECT_EQ(engine_.Tally.errors, 1);
}

// On a target that refuses names, the scans read each stored name as its source's name, the
// folder restored by its source name too; a name stored for no source is passed over.
TEST_F(RestoreScanTest, StoredNamesAreReadAsTheSourcesNames) {
  // The wide ？ is read back as ? and ‛E9 as the single byte E9, which is not valid UTF-8 by
  // itself. The name ‛‛x belongs to no source under these rules, so it gives an error line and no
  // entry.
  WriteFile(bak("work/Why？/Who？.txt"), "stored");
  WriteFile(bak("work/Why？/caf‛E9.txt"), "stored");
  WriteFile(bak("work/Why？/‛‛x"), "put there by hand");
  NameRules rules;
  rules.refused_characters = "?";
  rules.needs_utf8 = true;
  engine_.BackupNames = StoredTree(target() + "/", rules);
  const std::string not_stored =
      "Passed over, the backup stores no file under this name: " + bak("work/Why?/‛‛x");
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder);
    engine_.ResetFileList();
    const int before = engine_.RunMessages.Count();
    if (folder) {
      CollectFolderRestoreFiles(engine_, target(), "/work/Why?", "/");
    } else {
      CollectRestoreFiles(engine_, target(), "/", CopyLeftovers::kPassOver);
    }
    std::vector<std::pair<std::string, std::string>> entries = SortedEntries();
    // The whole scan also lists the fixture's files, such as /other/c.txt; dropping them lets both
    // passes be held against one list.
    std::erase_if(entries,
                  [](const auto& entry) { return !entry.second.starts_with("/work/Why"); });
    // Both halves of a pair use the source's spelling, so an entry's backup path is not the name
    // on disk: Who？.txt is listed as Who?.txt.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                           {bak("work/Why?/Who?.txt"), "/work/Why?/Who?.txt"},
                           {bak("work/Why?/caf\xE9.txt"), "/work/Why?/caf\xE9.txt"},
                       }));
    EXPECT_EQ(std::ranges::count(LinesAfter(before), not_stored), 1);
    EXPECT_EQ(engine_.Tally.errors, 1);
  }
}

TEST_F(RestoreScanTest, EmptyFolderToRestoreIsLoggedAndFindsNothing) {
  CollectFolderRestoreFiles(engine_, target(), "", "/");
  EXPECT_EQ(engine_.FileCount, 0);
  ASSERT_EQ(engine_.RunMessages.Count(), 1);
  EXPECT_TRUE(engine_.RunMessages.Line(0).value().ends_with(": Search Files for Restore in "));
}

}  // namespace
}  // namespace korvisto
