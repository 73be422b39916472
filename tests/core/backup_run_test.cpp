#include "core/backup_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "core/job_scan.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::SetMtime;
using testing::TempDir;
using testing::WriteFile;

constexpr std::time_t kSourceTime = 1700000000;

class BackupRunTest : public ::testing::Test {
 protected:
  BackupRunTest() : engine_(host_, settings_, Locale{}) { settings_.Sekunden = 0; }

  std::string src(const std::string& name) const { return dir_ / "src/" + name; }
  std::string dst(const std::string& name) const { return dir_ / "backup" + src(name); }

  // Scans the source folder into the catalogue, as a backup does.
  void Scan() {
    engine_.ResetFileList();
    CollectBackupFiles(engine_, dir_ / "src", dir_ / "backup", "*.*");
  }

  // The step for entry `index`, as the first of a run into the backup folder.
  bool Entry(int32_t index) {
    RunTarget target(engine_, RunKind::kBackup, engine_.TargetBase);
    return BackupEntry(engine_, index, target);
  }

  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  Engine engine_;
};

TEST_F(BackupRunTest, DecisionTable) {
  enum class Copy { kMissing, kSame, kOlderByAMillisecond, kNewerOtherLength, kSameTimeOtherBytes };
  struct Case {
    const char* name;
    Copy copy;
    bool hash;
    int copies;
  } cases[] = {
      {"missing copy", Copy::kMissing, false, 1},
      {"missing copy, hash on", Copy::kMissing, true, 1},
      {"same length and time", Copy::kSame, false, 0},
      {"same length and time, hash on", Copy::kSame, true, 0},
      {"copy 1 ms older", Copy::kOlderByAMillisecond, false, 1},
      {"length beats a newer time", Copy::kNewerOtherLength, false, 1},
      {"length differs, hash on: the fresh copy matches", Copy::kNewerOtherLength, true, 1},
      {"other bytes, same length and time", Copy::kSameTimeOtherBytes, false, 0},
      {"other bytes, same length and time, hash on", Copy::kSameTimeOtherBytes, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "backup");
    WriteFile(src("f.txt"), "source content");
    SetMtime(src("f.txt"), kSourceTime, 5000000);
    switch (c.copy) {
      case Copy::kMissing:
        break;
      case Copy::kSame:
        WriteFile(dst("f.txt"), "source content");
        SetMtime(dst("f.txt"), kSourceTime, 5000000);
        break;
      case Copy::kOlderByAMillisecond:
        WriteFile(dst("f.txt"), "source content");
        SetMtime(dst("f.txt"), kSourceTime, 4000000);
        break;
      case Copy::kNewerOtherLength:
        WriteFile(dst("f.txt"), "old");
        SetMtime(dst("f.txt"), kSourceTime + 3600);
        break;
      case Copy::kSameTimeOtherBytes:
        WriteFile(dst("f.txt"), "SOURCE CONTENT");
        SetMtime(dst("f.txt"), kSourceTime, 5000000);
        break;
    }
    settings_.Hash = c.hash;
    Scan();
    const int lines_before = engine_.RunMessages.Count();
    EXPECT_EQ(Entry(0), c.copies > 0);
    EXPECT_EQ(engine_.ResultCount, c.copies);
    EXPECT_EQ(engine_.RunMessages.Count() - lines_before, c.copies);
    if (c.copies > 0) {
      EXPECT_EQ(engine_.RunMessages.lines().back(), src("f.txt") + " → " + dst("f.txt"));
      EXPECT_EQ(ReadFile(dst("f.txt")), "source content");
      struct stat st;
      ASSERT_EQ(stat(dst("f.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, kSourceTime);
      EXPECT_EQ(st.st_mtim.tv_nsec, 5000000);
    }
  }
}

TEST_F(BackupRunTest, ReadOnlyCopyIsReplacedAndSourceKeepsItsMode) {
  WriteFile(src("f.txt"), "new content");
  chmod(src("f.txt").c_str(), 0444);
  WriteFile(dst("f.txt"), "old");
  chmod(dst("f.txt").c_str(), 0444);
  Scan();
  EXPECT_TRUE(Entry(0));
  EXPECT_EQ(ReadFile(dst("f.txt")), "new content");
  struct stat st;
  ASSERT_EQ(stat(src("f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(stat(dst("f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(BackupRunTest, FailuresAreLoggedOnceWithTheirReasonAndNotCounted) {
  WriteFile(src("gone-with-copy.txt"), "12345678");
  WriteFile(src("gone.txt"), "x");
  WriteFile(src("blocked.txt"), "y");
  WriteFile(dst("gone-with-copy.txt"), "12345678");
  testing::MakeDirs(dst("blocked.txt") + "/inside");  // a folder stands at the copy's place
  settings_.Hash = true;
  Scan();
  std::filesystem::remove(src("gone-with-copy.txt"));
  std::filesystem::remove(src("gone.txt"));
  const std::map<std::string, int> kReasons = {
      {src("gone-with-copy.txt"), ENOENT}, {src("gone.txt"), ENOENT}, {src("blocked.txt"), EISDIR}};
  ASSERT_EQ(engine_.FileCount, 3);
  for (int i = 0; i < engine_.FileCount; ++i) {
    const Dateirec& entry = engine_.FileList[static_cast<size_t>(i)];
    SCOPED_TRACE(entry.FileName);
    const int lines_before = engine_.RunMessages.Count();
    EXPECT_TRUE(Entry(i));
    ASSERT_EQ(engine_.RunMessages.Count(), lines_before + 1);
    EXPECT_EQ(engine_.RunMessages.lines().back(),
              "Error at: " + entry.FileName + " → " + entry.Destname + " (" +
                  std::strerror(kReasons.at(entry.FileName)) + ")");
  }
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_EQ(engine_.Tally.errors, 3);
  EXPECT_EQ(ReadFile(dst("gone-with-copy.txt")), "12345678");
}

TEST_F(BackupRunTest, SymlinkInTheBackupIsReplacedNotWrittenThrough) {
  WriteFile(src("f.txt"), "source");
  WriteFile(dir_ / "elsewhere.txt", "outside");
  chmod((dir_ / "elsewhere.txt").c_str(), 0444);
  testing::MakeDirs(std::filesystem::path(dst("f.txt")).parent_path().string());
  std::filesystem::create_symlink(dir_ / "elsewhere.txt", dst("f.txt"));
  Scan();
  EXPECT_TRUE(Entry(0));
  EXPECT_FALSE(std::filesystem::is_symlink(dst("f.txt")));
  EXPECT_EQ(ReadFile(dst("f.txt")), "source");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere.txt"), "outside");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "elsewhere.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(BackupRunTest, RunProcessesMessagesEveryHundredEntriesAndLogsItsEnds) {
  for (int i = 0; i < 250; ++i) WriteFile(src("f" + std::to_string(i)), "x");
  Scan();
  host_.messages_processed = 0;
  RunBackup(engine_, 0);
  EXPECT_EQ(host_.messages_processed, 2);
  EXPECT_EQ(engine_.ResultCount, 250);
  EXPECT_EQ(engine_.FileIndex, 250);
  const auto& lines = engine_.RunMessages.lines();
  const size_t start = lines.size() - 252;
  EXPECT_NE(lines[start].find(": Start Backup"), std::string::npos);
  EXPECT_NE(lines.back().find(": Backup finished 250 Files copied"), std::string::npos);
}

TEST_F(BackupRunTest, AbortStopsTheRunWithAStopLine) {
  for (int i = 0; i < 250; ++i) WriteFile(src("f" + std::to_string(i)), "x");
  Scan();
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  EXPECT_FALSE(RunBackup(engine_, 0));
  EXPECT_EQ(engine_.FileIndex, 100);
  EXPECT_EQ(engine_.ResultCount, 100);
  const std::vector<std::string>& lines = engine_.RunMessages.lines();
  const Dateirec& last = engine_.FileList[99];
  EXPECT_EQ(lines[lines.size() - 2], last.FileName + " → " + last.Destname);
  EXPECT_TRUE(lines.back().ends_with(": Backup stopped, 100 Files copied")) << lines.back();
}

TEST_F(BackupRunTest, CopyProgressShowsTheCountThenTheFinishText) {
  engine_.FileCount = 3;
  engine_.ResultCount = 2;
  host_.StartTimer(1000, [] {});
  engine_.FileIndex = 1;
  CopyProgress(engine_, CopyRun::kBackup);
  EXPECT_TRUE(host_.timer);
  engine_.FileIndex = 3;
  CopyProgress(engine_, CopyRun::kBackup);
  EXPECT_FALSE(host_.timer);
  CopyProgress(engine_, CopyRun::kRestore);
  EXPECT_EQ(host_.captions,
            (std::vector<std::string>{"Copy File 1 of 3", "Copy File 3 of 3",
                                      "Backup finished 2 files copied", "Copy File 3 of 3",
                                      "Restore finished 2 Files write back"}));
}

}  // namespace
}  // namespace korvisto
