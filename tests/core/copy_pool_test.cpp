// Copies made on a pool of threads beside the run: every file arrives complete, the log keeps the
// catalogue's order and counts, a stop ends the run with only complete copies, and a restore uses
// the same pool.
#include "core/runs/copy_pool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/runs/backup_run.h"
#include "core/runs/restore_run.h"
#include "core/runs/restore_scan.h"
#include "support/engine_fixture.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;

// Long enough for any machine; only a pool that never gets there waits this long.
constexpr int kPatienceMs = 20000;

// A job that stays running until `release` is set; `started`, when given, is set once it runs.
std::shared_ptr<CopyJob> HeldJob(std::shared_future<void> release,
                                 std::shared_ptr<std::promise<void>> started = nullptr) {
  auto job = std::make_shared<CopyJob>();
  job->work = [release, started](CloneRefusals&) -> Result<RefusedAttributes> {
    if (started) started->set_value();
    release.wait();
    return RefusedAttributes{};
  };
  return job;
}

std::shared_ptr<CopyJob> QuickJob() {
  auto job = std::make_shared<CopyJob>();
  job->work = [](CloneRefusals&) -> Result<RefusedAttributes> { return RefusedAttributes{}; };
  return job;
}

TEST(CopyPoolThreads, TheSmallFilesOfAFolderDoNotWaitBehindItsLargeFile) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  CopyPool pool(2);
  const std::shared_ptr<CopyJob> large = HeldJob(released);
  pool.Submit(1, large, CopyPool::kLargeCopy);
  std::vector<std::shared_ptr<CopyJob>> small;
  for (int i = 0; i < 5; ++i) {
    small.push_back(QuickJob());
    pool.Submit(1, small.back(), 100);
  }
  for (const std::shared_ptr<CopyJob>& job : small) EXPECT_TRUE(pool.Wait(*job, kPatienceMs));
  EXPECT_FALSE(large->done);
  EXPECT_EQ(pool.Pending(), 1u);
  EXPECT_EQ(pool.PendingBytes(), CopyPool::kLargeCopy);
  release.set_value();
  EXPECT_TRUE(pool.Wait(*large, kPatienceMs));
  EXPECT_EQ(pool.Pending(), 0u);
}

TEST(CopyPoolThreads, RoomCountsTheCopiesNotMadeYetAndTheirBytesButForOne) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  CopyPool pool(2);
  // One copy alone is room whatever its length.
  const std::shared_ptr<CopyJob> first = HeldJob(released);
  pool.Submit(1, first, 100 << 20);
  EXPECT_TRUE(pool.WaitForRoom(1, 1 << 20, 0));
  const std::shared_ptr<CopyJob> second = HeldJob(released);
  pool.Submit(2, second, 10);
  EXPECT_FALSE(pool.WaitForRoom(1, 200 << 20, 0));  // too many
  EXPECT_FALSE(pool.WaitForRoom(2, 1 << 20, 0));    // too many bytes
  EXPECT_TRUE(pool.WaitForRoom(2, (100 << 20) + 10, 0));
  release.set_value();
  EXPECT_TRUE(pool.WaitForRoom(0, 0, kPatienceMs));
  EXPECT_TRUE(first->done);
  EXPECT_TRUE(second->done);
  EXPECT_EQ(pool.PendingBytes(), 0);
}

TEST(CopyPoolThreads, AStoppedPoolSkipsWhatHasNotBegunAndCountsItNoMore) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  CopyPool pool(1);
  auto started = std::make_shared<std::promise<void>>();
  std::future<void> running_now = started->get_future();
  const std::shared_ptr<CopyJob> running = HeldJob(released, started);
  pool.Submit(1, running, 10);
  running_now.wait();
  const std::shared_ptr<CopyJob> queued = QuickJob();
  pool.Submit(1, queued, 20);
  pool.Stop();
  EXPECT_TRUE(queued->done);
  EXPECT_TRUE(queued->skipped);
  release.set_value();
  EXPECT_TRUE(pool.Wait(*running, kPatienceMs));
  EXPECT_FALSE(running->skipped);
  EXPECT_EQ(pool.Pending(), 0u);
  EXPECT_EQ(pool.PendingBytes(), 0);
}

class CopyPoolTest : public testing::EngineFixture {
 protected:
  static constexpr int kFolders = 24;
  static constexpr int kFilesPerFolder = 12;

  void SetUp() override { MakeSources(kFolders, kFilesPerFolder); }
  void MakeSources(int folders, int files_per_folder) {
    for (int f = 0; f < folders; ++f) {
      for (int i = 0; i < files_per_folder; ++i) {
        const std::string name = Name(f, i);
        // Lengths that differ from file to file, so a copy of the wrong file shows.
        testing::WriteFile(src(name), std::string(static_cast<size_t>(f * 131 + i * 7), 'a' + i));
      }
    }
    engine_.CopyThreads = 4;
  }
  static std::string Name(int folder, int file) {
    return "d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
  }
  // The lines of the log that name a copy, in order.
  std::vector<std::string> CopyLines() const {
    std::vector<std::string> copies;
    for (const std::string& line : engine_.RunMessages.Lines().value()) {
      if (line.find(" → ") != std::string::npos) copies.push_back(line);
    }
    return copies;
  }
  // The copy lines of the first `count` catalogue entries, in catalogue order.
  std::vector<std::string> ExpectedLines(size_t count) const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
      const Dateirec entry = engine_.FileList[i];
      lines.push_back(entry.FileName + " → " + entry.Destname);
    }
    return lines;
  }
};

TEST_F(CopyPoolTest, EveryCopyArrivesWholeAndTheLogKeepsTheCataloguesOrder) {
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));
  EXPECT_EQ(engine_.ResultCount, kFolders * kFilesPerFolder);
  EXPECT_EQ(CopyLines(), ExpectedLines(static_cast<size_t>(engine_.FileCount)));
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFilesPerFolder; ++i) {
      EXPECT_EQ(testing::ReadFile(copy_of(Name(f, i))), testing::ReadFile(src(Name(f, i))));
    }
  }
  EXPECT_TRUE(
      engine_.RunMessages.Lines().value().back().ends_with(": Backup finished 288 Files copied"))
      << engine_.RunMessages.Lines().value().back();
}

// More files than the run holds copies for, done or not, so that a stop comes before the last.
class CopyPoolStopTest : public CopyPoolTest {
 protected:
  static constexpr int kFolders = 48;
  static constexpr int kFilesPerFolder = (Engine::kHeldInOrder + 1000) / kFolders;

  void SetUp() override { MakeSources(kFolders, kFilesPerFolder); }
};

TEST_F(CopyPoolStopTest, AStopLeavesOnlyCompleteCopiesAndALogInOrder) {
  ScanSources();
  engine_.AddListener([this](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kCopied && engine_.Tally.copied == 30) engine_.AbortRun = true;
  });
  EXPECT_FALSE(RunBackup(engine_, 0));
  const std::vector<std::string> copies = CopyLines();
  EXPECT_GE(copies.size(), 30u);
  EXPECT_LT(copies.size(), static_cast<size_t>(engine_.FileCount));
  EXPECT_EQ(static_cast<size_t>(engine_.ResultCount), copies.size());
  EXPECT_EQ(copies, ExpectedLines(copies.size()));
  EXPECT_TRUE(engine_.RunMessages.Lines().value().back().ends_with(
      ": Backup stopped, " + std::to_string(copies.size()) + " Files copied"))
      << engine_.RunMessages.Lines().value().back();
  // What is in the backup is what the log names, each copy whole, and nothing half made.
  size_t in_backup = 0;
  for (const auto& file : fs::recursive_directory_iterator(target())) {
    if (!file.is_regular_file()) continue;
    ++in_backup;
    EXPECT_FALSE(IsCopyTempName(file.path().filename().string())) << file.path();
  }
  EXPECT_EQ(in_backup, copies.size());
  for (size_t i = 0; i < copies.size(); ++i) {
    const Dateirec entry = engine_.FileList[i];
    EXPECT_EQ(testing::ReadFile(entry.Destname), testing::ReadFile(entry.FileName));
  }
}

TEST_F(CopyPoolTest, ARestoreMakesItsCopiesOnThePoolToo) {
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));
  const std::string root = dir_ / "root";
  engine_.ResetFileList();
  CollectRestoreFiles(engine_, target(), root, CopyLeftovers::kPassOver);
  const int lines_before = engine_.RunMessages.Count();
  ASSERT_TRUE(RunRestore(engine_, kOnlyMissing, 0, root));
  EXPECT_EQ(engine_.ResultCount, kFolders * kFilesPerFolder);
  std::vector<std::string> restored;
  for (const std::string& line : LinesAfter(lines_before)) {
    if (line.find(" → ") != std::string::npos) restored.push_back(line);
  }
  EXPECT_EQ(restored, ExpectedLines(static_cast<size_t>(engine_.FileCount)));
  for (int f = 0; f < kFolders; ++f) {
    EXPECT_EQ(testing::ReadFile(root + src(Name(f, 0))), testing::ReadFile(src(Name(f, 0))));
  }
}

}  // namespace
}  // namespace korvisto
