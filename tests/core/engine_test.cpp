#include "core/runs/engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace korvisto {
namespace {

using testing::AppendEntry;
using EngineTest = testing::EngineFixture;

TEST_F(EngineTest, ResetEmptiesTheCatalogueAndTakesTheHashSetting) {
  engine_.FileList.Grow();
  engine_.FileCount = 5;
  engine_.FileIndex = 3;
  engine_.ResultCount = 2;
  engine_.FilePause = 7;
  engine_.TargetBase = "/backup/";
  engine_.ExcludedFolders = {"/tmp"};
  engine_.RunMessages.Add("earlier");
  settings_.Hash = true;
  engine_.ResetFileList();
  EXPECT_TRUE(engine_.FileList.empty());
  EXPECT_EQ(engine_.FileCount, 0);
  EXPECT_EQ(engine_.FileIndex, 0);
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_TRUE(engine_.HashCheck);
  EXPECT_EQ(engine_.FilePause, 7);
  EXPECT_EQ(engine_.TargetBase, "/backup/");
  EXPECT_EQ(engine_.ExcludedFolders.size(), 1u);
  EXPECT_EQ(engine_.RunMessages.Count(), 1);
}

TEST_F(EngineTest, CatalogueGrowsByAThousandEntries) {
  for (int i = 0; i < 1000; ++i) AppendEntry(engine_, {std::to_string(i), "", {}, 1});
  EXPECT_EQ(engine_.FileList.size(), 1000u);
  AppendEntry(engine_, {"last", "", {}, 1});
  EXPECT_EQ(engine_.FileList.size(), 2000u);
  EXPECT_EQ(engine_.FileCount, 1001);
  EXPECT_EQ(engine_.FileList[1000].FileName, "last");
}

TEST_F(EngineTest, RunCatalogueTable) {
  // The trace of a run: "a<i>" for a step that acted on entry i, "M<FileIndex>" for each time
  // the host processed messages, "P" where the clock was slept on since the previous event.
  struct Case {
    const char* name;
    int32_t count;
    std::set<int32_t> acted;
    int32_t pause_ms;
    int32_t step_ms;        // how long each step takes
    int32_t abort_in_step;  // the entry whose step sets AbortRun without acting on it; -1: none
    int abort_in_messages;  // the message processing (1 for the first) that sets AbortRun; 0: none
    const char* trace;
    bool completed;
    int32_t file_index;
  } cases[] = {
      {"empty catalogue", 0, {}, 1, 0, -1, 0, "", true, 0},
      {"no entry acted on", 5, {}, 1, 0, -1, 0, "", true, 5},
      // The pause of 1 ms is slept in two slices, with messages before each.
      {"messages during each pause after an entry acted on",
       5,
       {1, 3},
       1,
       0,
       -1,
       0,
       "a1 M1 P M1 P a3 M3 P M3 P",
       true,
       5},
      {"no pause of 0 ms", 3, {0, 1, 2}, 0, 0, -1, 0, "a0 a1 a2", true, 3},
      {"messages every 100th entry", 250, {99, 100}, 0, 0, -1, 0, "a99 M100 a100 M200", true, 250},
      {"messages after the last entry at 200", 200, {}, 0, 0, -1, 0, "M100 M200", true, 200},
      {"messages every 100 ms in a run of fewer than 100 entries",
       10,
       {},
       0,
       40,
       -1,
       0,
       "M3 M6 M9",
       true,
       10},
      {"abort by the step", 250, {0}, 0, 0, 150, 0, "a0 M100", false, 151},
      {"abort by the first message processing", 250, {}, 0, 0, -1, 1, "M100", false, 100},
      {"abort by the second message processing", 350, {5}, 0, 0, -1, 2, "a5 M100 M200", false, 200},
      // The pause ends as planned, then the run stops before the next entry.
      {"abort during a pause", 5, {1}, 1, 0, -1, 1, "a1 M1 P M1 P", false, 2},
  };
  // Where a listener finds the run at its start: at the first entry, whatever was left over.
  std::vector<int32_t> index_at_start;
  engine_.AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kRunStarted) index_at_start.push_back(engine_.FileIndex);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    index_at_start.clear();
    engine_.ResetFileList();
    engine_.AbortRun = false;
    for (int32_t i = 0; i < c.count; ++i) AppendEntry(engine_, {std::to_string(i), "", {}, 0});
    engine_.FileIndex = 7;  // left over from an earlier run

    std::string trace;
    int64_t slept = clock_.slept_ms();
    const auto record = [&](const std::string& event) {
      if (clock_.slept_ms() != slept) trace += "P ";
      if (!event.empty()) trace += event + " ";
      slept = clock_.slept_ms();
    };
    int messages = 0;
    host_.on_process_messages = [&] {
      record("M" + std::to_string(engine_.FileIndex));
      if (++messages == c.abort_in_messages) engine_.AbortRun = true;
    };
    int32_t steps = 0;
    const bool completed = RunCatalogue(engine_, RunKind::kBackup, c.pause_ms, [&](int32_t index) {
      EXPECT_EQ(index, steps++);
      EXPECT_EQ(engine_.FileIndex, index);
      clock_.Advance(c.step_ms);
      const bool acted = c.acted.contains(index);
      record(acted ? "a" + std::to_string(index) : "");
      if (index == c.abort_in_step) engine_.AbortRun = true;
      return acted;
    });
    record("");
    if (!trace.empty()) trace.pop_back();

    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(engine_.FileIndex, c.file_index);
    EXPECT_EQ(steps, c.file_index);
    EXPECT_EQ(index_at_start, std::vector<int32_t>{0});
  }
}

TEST_F(EngineTest, AWalkWithoutPauseProcessesMessagesEvery100Ms) {
  for (int i = 0; i < 10; ++i) testing::WriteFile(src("f" + std::to_string(i)), "x");
  std::vector<int> found_before_messages;
  int found = 0;
  host_.on_process_messages = [&] { found_before_messages.push_back(found); };
  engine_.FilePause = 0;
  engine_.WalkFolder(dir_ / "src", "*", {}, [&](const std::string&, const SearchRec&) {
    ++found;
    clock_.Advance(40);
    return true;
  });
  EXPECT_EQ(found, 10);
  // Messages run before a file once 100 ms have passed: after the 3rd, 6th and 9th file.
  EXPECT_EQ(found_before_messages, (std::vector<int>{3, 6, 9}));
}

}  // namespace
}  // namespace korvisto
