#include "core/scan/walk_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/platform/os.h"
#include "core/runs/backup_run.h"
#include "core/runs/job_scan.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::WriteFile;

// What a scan leaves for the run: each entry with its decision, the run log, and how many
// entries keep the copy facts of the scan.
struct ScanResult {
  std::vector<std::tuple<std::string, std::string, TDateTime, int64_t, bool>> entries;
  std::vector<std::string> log;
  size_t with_facts = 0;
};

class WalkAheadTest : public testing::EngineFixture {
 protected:
  // Scans the job rows with the settings' pause `pause_s`, one folder failing to open.
  ScanResult ScanWithPause(int32_t pause_s) {
    settings_.Sekunden = pause_s;
    const size_t lines_before = static_cast<size_t>(engine_.RunMessages.Count());
    testing::FaultOs os;
    os.FailNth(testing::OsCall::kOpen, 1, EACCES, "/locked");
    {
      const ScopedOs installed(os);
      EXPECT_EQ(ScanJobRows(engine_, jobs_, ExcludedRows::kSkip), ScanOutcome::kFoldersMissing);
    }
    EXPECT_EQ(os.Injected(testing::OsCall::kOpen), 1);
    ScanResult result;
    RunTarget target(engine_, RunKind::kBackup, engine_.TargetBase);
    for (int32_t i = 0; i < engine_.FileCount; ++i) {
      const Dateirec entry = engine_.FileList[static_cast<size_t>(i)];
      if (engine_.FileList.Facts(static_cast<size_t>(i))) ++result.with_facts;
      result.entries.emplace_back(entry.FileName, entry.Destname, entry.Filedate, entry.Filelen,
                                  NeedsBackup(engine_, i, target).value());
    }
    const std::vector<std::string> log = LogWithoutTimeStamps();
    result.log.assign(log.begin() + static_cast<std::ptrdiff_t>(lines_before), log.end());
    return result;
  }
};

// A pause changes nothing of what a scan gives, the copy facts included: links, a loop,
// exclusions, masks, the prefix, the target inside a job folder, an unreadable folder, more
// folders than the walk may run ahead, and a folder of more files than it may.
TEST_F(WalkAheadTest, APauseGivesTheSameCatalogueLogFactsAndDecisions) {
  for (const char* name : {"a.txt", "b.doc", "c.log", "sub/d.txt", "sub/deeper/e.txt",
                           "excluded/x.txt", "locked/y.txt", "changed.txt", "gone.txt"}) {
    WriteFile(src(name), name);
  }
  for (int i = 0; i < static_cast<int>(WalkAhead::kLookahead) + 40; ++i) {
    WriteFile(src("many/" + std::to_string(i) + "/f.txt"), "f");
  }
  for (int i = 0; i < static_cast<int>(WalkAhead::kLookaheadFiles) + 10; ++i) {
    WriteFile(src("many/big/" + std::to_string(i) + ".txt"), "f");
  }
  std::filesystem::create_symlink(src(""), src("sub/loop"));
  std::filesystem::create_symlink(src("sub"), src("linked"));
  std::filesystem::create_symlink(src("a.txt"), src("file-link.txt"));
  std::filesystem::create_symlink(src("missing.txt"), src("dangling.txt"));
  WriteFile(dir_ / "notes.md", "notes");
  jobs_.Zielverzeichnis = dir_ / "backup";
  AddJobRow(dir_ / "src", "*.txt;*.doc", "No");
  AddJobRow(dir_ / "src/excluded", "*.*", "Yes");
  AddJobRow(dir_.path(), "*.md", "No");
  engine_.IgnorePrefix = dir_.path() + "/";
  // Copies as an earlier backup left them, then one source changed and one copy gone.
  ScanWithPause(0);
  ASSERT_TRUE(RunBackup(engine_, 0));
  WriteFile(src("changed.txt"), "changed since");
  std::filesystem::remove(target() + "/src/gone.txt");

  const ScanResult ahead = ScanWithPause(0);
  const ScanResult paused = ScanWithPause(1);
  EXPECT_EQ(ahead.entries, paused.entries);
  EXPECT_EQ(ahead.log, paused.log);
  EXPECT_EQ(ahead.with_facts, paused.with_facts);
  EXPECT_GT(paused.with_facts, WalkAhead::kLookahead + WalkAhead::kLookaheadFiles);
  // Both scans saw the tree as it is: not empty, the changes needing a backup and nothing else.
  EXPECT_GT(ahead.entries.size(), WalkAhead::kLookahead + WalkAhead::kLookaheadFiles);
  int needed = 0;
  for (const auto& entry : ahead.entries) needed += std::get<4>(entry) ? 1 : 0;
  EXPECT_EQ(needed, 2);
}

// A walk stopped by its caller ends its thread, wherever the walk ahead has got to.
TEST_F(WalkAheadTest, StopsWhenItsCallerStops) {
  for (int i = 0; i < static_cast<int>(WalkAhead::kLookahead) * 2; ++i) {
    WriteFile(src(std::to_string(i) + "/f.txt"), "f");
  }
  int calls = 0;
  ScanTree(dir_ / "src", "*", 0, host_, [&](const std::string&, const SearchRec&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace korvisto
