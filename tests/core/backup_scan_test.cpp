/*
 * Runs ScanForBackup over real files in a temporary folder and checks what it leaves in the
 * engine. Each test writes files, describes them as job rows through AddRow, scans, then compares
 * the engine's file list and the last caption the host recorded.
 */
#include "core/backup_scan.h"

#include <gtest/gtest.h>

#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::RecordingHost;
using testing::TempDir;
using testing::WriteFile;

class BackupScanTest : public ::testing::Test {
 protected:
  BackupScanTest() : engine_(host_, settings_, Locale{}) {
    settings_.Sekunden = 0;
    jobs_.Zielverzeichnis = dir_ / "backup";
  }

  void AddRow(const std::string& folder, const std::string& masks, const std::string& flag) {
    const int row = jobs_.RowCount();
    jobs_.SetRowCount(row + 1);
    jobs_.SetCell(kFolderColumn, row, folder);
    jobs_.SetCell(kFilterColumn, row, masks);
    jobs_.SetCell(kExcludeColumn, row, flag);
  }

  // Counts by FileCount rather than the list's size, because the list grows in blocks and may hold
  // unfilled entries past the count.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < engine_.FileCount; ++i) {
      names.push_back(engine_.FileList[static_cast<size_t>(i)].FileName);
    }
    return names;
  }

  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  // Declared after host_ and settings_, which its constructor takes, so both exist before it and
  // outlive it.
  Engine engine_;
  JobList jobs_;
};

TEST_F(BackupScanTest, ScansIncludedRowsAndDropsExcludedFolders) {
  WriteFile(dir_ / "data/a.txt", "a");
  WriteFile(dir_ / "data/temp/t.txt", "t");
  WriteFile(dir_ / "data/keep/k.txt", "k");
  WriteFile(dir_ / "other/o.txt", "o");
  AddRow(dir_ / "data", "*.txt", "No");
  AddRow(dir_ / "data/temp", "*.*", "Yes");
  AddRow(dir_ / "data/keep", "*.*", " Yes ");  // skipped as a row, yet not an exclusion
  AddRow("  ", "*.*", "No");
  AddRow(dir_ / "other", "", "No");  // tidied to *.*

  EXPECT_TRUE(ScanForBackup(engine_, jobs_));
  // k.txt comes from the walk of data, not from its own row. t.txt matches *.txt too, but is
  // dropped although its excluding row follows the including one.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "data/a.txt", dir_ / "data/keep/k.txt",
                                                   dir_ / "other/o.txt"}));
  EXPECT_EQ(engine_.ExcludedFolders, (std::vector<std::string>{dir_ / "data/temp"}));
  EXPECT_EQ(jobs_.RowCount(), 5);
  EXPECT_EQ(host_.captions.back(), "3 Files found");
}

TEST_F(BackupScanTest, AbortStopsAfterTheCurrentRow) {
  WriteFile(dir_ / "one/a.txt", "a");
  WriteFile(dir_ / "two/b.txt", "b");
  AddRow(dir_ / "one", "*.*", "No");
  AddRow(dir_ / "two", "*.*", "No");
  // Raises the abort flag whenever the scan lets the host process messages, so row one's file is
  // still listed and row two is never reached.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  EXPECT_FALSE(ScanForBackup(engine_, jobs_));
  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "one/a.txt"}));
  EXPECT_EQ(host_.captions.back(), "1 Files found");
}

}  // namespace
}  // namespace korvisto
