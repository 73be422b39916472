/*
 * Checks how RunProgress turns the engine's events and catalogue into a stage, a position with
 * pace and time left, and the outcome of the last run, and how the text functions word these. It
 * needs no window and no files: the catalogue holds made-up entries, and time is whatever ms_ and
 * now_ say. A test reports kRunStarted first, since pace is measured from there, then moves
 * FileIndex and the clock by hand and samples. The time left also depends on earlier samples, so
 * those tests sample every 250 ms.
 */
#include "gui/run_progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/settings.h"
#include "core/runs/engine.h"
#include "support/engine_fixture.h"
#include "support/recording_host.h"

namespace korvisto {
namespace {

using gui::RunEnd;
using gui::RunProgress;
using Stage = gui::RunProgress::Stage;

// progress_ comes last because it is built from engine_ and its callbacks read ms_, now_ and
// changes_. The clock starts at 5000 and not at 0, so elapsed time that was not taken from the
// start of the run would give wrong numbers.
class RunProgressGuiTest : public ::testing::Test {
 protected:
  // Fills the catalogue with /src/f<i> of the given lengths.
  void Catalogue(const std::vector<int64_t>& lengths) {
    // Drops the entries of an earlier call, so that the totals are those of `lengths` alone.
    engine_.ResetFileList();
    for (size_t i = 0; i < lengths.size(); ++i) {
      const std::string name = "f" + std::to_string(i);
      testing::AppendEntry(engine_, {"/src/" + name, "/bak/src/" + name, {}, lengths[i]});
    }
  }
  // Samples the run `ms` milliseconds after the fixture's start time.
  gui::RunPosition Sample(int64_t ms) {
    // Matches the run's start only if kRunStarted was reported while ms_ was 5000.
    ms_ = 5000 + ms;
    return progress_.Sample();
  }
  void Report(RunEventKind kind, int32_t count = 0) {
    engine_.Report({.kind = kind, .run = RunKind::kBackup, .count = count});
  }

  testing::RecordingHost host_;
  Settings settings_;
  Engine engine_{host_, settings_, Locale{}};
  int64_t ms_ = 5000;
  TDateTime now_ = EncodeDateTime({2026, 12, 15, 21, 3, 15});
  int changes_ = 0;
  RunProgress progress_{
      engine_, [this] { ++changes_; }, {[this] { return ms_; }, [this] { return now_; }}};
};

// Walks one progress object through scan, run, stop, a scan without a run, and a late drive
// summary. changes_ counts the callbacks: two scans, one count, the start and the end make 5, so
// the copy itself causes none.
TEST_F(RunProgressGuiTest, StagesFollowTheEvents) {
  EXPECT_EQ(progress_.stage(), Stage::kIdle);
  Report(RunEventKind::kBackupSearch);
  Report(RunEventKind::kFilesFound, 7);
  // The next job row's scan goes on counting: the count is the catalogue's.
  Report(RunEventKind::kBackupSearch);
  EXPECT_EQ(progress_.stage(), Stage::kScanning);
  EXPECT_EQ(progress_.files_found(), 7);
  Catalogue({10, 20});
  // Left over on purpose: the callback must still see index 0 and no files done.
  engine_.FileIndex = 1;  // the run starts at its first entry all the same
  ASSERT_FALSE(RunCatalogue(engine_, RunKind::kBackup, 0, [&](int32_t index) {
    EXPECT_EQ(progress_.stage(), Stage::kRunning);
    EXPECT_EQ(progress_.Sample().files_done, index);
    engine_.Report({.kind = RunEventKind::kCopied, .run = RunKind::kBackup, .size = 10});
    // Ends the run after this entry although the callback returns true; RunCatalogue then returns
    // false and the outcome is kStopped.
    engine_.AbortRun = true;
    return true;
  }));
  EXPECT_EQ(progress_.stage(), Stage::kIdle);
  ASSERT_TRUE(progress_.last());
  EXPECT_EQ(progress_.last()->end, RunEnd::kStopped);
  EXPECT_EQ(progress_.last()->tally.copied, 1);
  EXPECT_EQ(progress_.last()->at, now_);
  EXPECT_EQ(changes_, 5) << "scan, count, run, end: each told once, and the second scan";

  // A scan that leads to no run ends with its command; the last run stays.
  Report(RunEventKind::kRestoreSearch);
  // The second backup scan above kept its 7 because a scan was already under way; this one begins
  // from idle and so starts at 0.
  EXPECT_EQ(progress_.files_found(), 0) << "a new command counts afresh";
  // With no run started, no end event comes, so this call is what leads back to idle.
  progress_.CommandEnded();
  EXPECT_EQ(progress_.stage(), Stage::kIdle);
  EXPECT_EQ(progress_.last()->end, RunEnd::kStopped);

  // What a verify read from the drive comes after its end, and the last run shows it too.
  const int changes = changes_;
  engine_.Report(
      {.kind = RunEventKind::kDriveSummary, .run = RunKind::kCompare, .size = 100005, .count = 3});
  // The summary arrives while idle, yet it amends the stored outcome and is announced once; its
  // count becomes copies and its size becomes bytes.
  EXPECT_EQ(changes_, changes + 1);
  EXPECT_EQ(progress_.last()->tally.from_drive, (DriveReads{.copies = 3, .bytes = 100005}));
}

// The cases share one run and build on each other's order. The lengths add up to 1000, and the
// rate is bytes done over time since the start: index 2 has passed 100 + 300 bytes, and 400 in 2 s
// give 200. Going back from index 3 to 1 must take the sum down to 100 again. A rate of 0 differs
// from no rate, which is what the first second gives.
TEST_F(RunProgressGuiTest, SampleTable) {
  Catalogue({100, 300, 0, 600});
  engine_.AbortRun = false;
  Report(RunEventKind::kRunStarted);  // at ms_ = 5000
  const struct {
    const char* name;
    int32_t index;
    int64_t elapsed_ms;
    int32_t files_done;
    int64_t bytes_done;
    const char* current;
    std::optional<int64_t> rate;
    std::optional<int64_t> left;
  } cases[] = {
      {"at the start", 0, 0, 0, 0, "/src/f0", std::nullopt, std::nullopt},
      {"no pace within the first second", 1, 999, 1, 100, "/src/f1", std::nullopt, std::nullopt},
      {"pace by bytes, not steady yet", 2, 2000, 2, 400, "/src/f2", 200, std::nullopt},
      {"an empty file adds no bytes", 3, 2000, 3, 400, "/src/f3", 200, std::nullopt},
      {"back to an earlier entry counts anew", 1, 2000, 1, 100, "/src/f1", 50, std::nullopt},
      {"nothing gone through: no time left", 0, 4000, 0, 0, "/src/f0", 0, std::nullopt},
      {"through all", 4, 4000, 4, 1000, "", 250, 0},
      {"an index past the end counts as the end", 9, 4000, 4, 1000, "", 250, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.FileIndex = c.index;
    ms_ = 5000 + c.elapsed_ms;
    const gui::RunPosition position = progress_.Sample();
    EXPECT_EQ(position.files_total, 4);
    EXPECT_EQ(position.bytes_total, 1000);
    EXPECT_EQ(position.files_done, c.files_done);
    EXPECT_EQ(position.bytes_done, c.bytes_done);
    EXPECT_EQ(position.current_file, c.current);
    EXPECT_EQ(position.bytes_per_second, c.rate);
    EXPECT_EQ(position.seconds_left, c.left);
  }
}

// With no bytes at all a pace by bytes would stay 0 and tell nothing, so files have to set it.
TEST_F(RunProgressGuiTest, FilesWithoutBytesArePacedByFiles) {
  Catalogue(std::vector<int64_t>(100, 0));
  Report(RunEventKind::kRunStarted);
  // One file a second, sampled four times a second.
  std::optional<int64_t> left;
  for (int64_t ms = 0; ms <= 10000; ms += 250) {
    // Whole-number division: the index stays for four samples, then moves by one, and is 10 at the
    // last sample.
    engine_.FileIndex = static_cast<int32_t>(ms / 1000);
    left = Sample(ms).seconds_left;
  }
  EXPECT_EQ(left, 90) << "ten files in ten seconds, ninety to go";
}

// The time left must come from the recent pace, and only once that pace has held for a while.
// Steady at 4 files a second, 40 are done after 10 s and the other 160 take 40 s. After slowing to
// 1 a second at 8 s, 48 are done at 24 s and 152 remain, which gives 152 s; the average since the
// start, 2 a second, would give 76. A finished run shows 0 even after 3 s.
TEST_F(RunProgressGuiTest, TheTimeLeftShowsOnceThePaceIsSteady) {
  // 200 files of 64 KiB: the index that a pace of `per_second` files reaches.
  Catalogue(std::vector<int64_t>(200, 64 * 1024));
  const struct {
    const char* name;
    std::function<int32_t(int64_t ms)> index;  // where the run is at `ms`
    int64_t until_ms;
    std::optional<int64_t> left;
  } cases[] = {
      {"too soon to tell", [](int64_t ms) { return static_cast<int32_t>(ms / 250); }, 3000,
       std::nullopt},
      {"steady", [](int64_t ms) { return static_cast<int32_t>(ms / 250); }, 10000, 40},
      {"stalled on a large file", [](int64_t ms) { return ms < 4000 ? int32_t{0} : int32_t{1}; },
       10000, std::nullopt},
      {"just slowed down",
       [](int64_t ms) {
         return static_cast<int32_t>(ms < 8000 ? ms / 250 : 32 + (ms - 8000) / 1000);
       },
       12000, std::nullopt},
      {"slow since long enough",
       [](int64_t ms) {
         return static_cast<int32_t>(ms < 8000 ? ms / 250 : 32 + (ms - 8000) / 1000);
       },
       24000, 152},
      {"through all", [](int64_t ms) { return static_cast<int32_t>(ms / 10); }, 3000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the report, as the start time is read when the event arrives. The new start must
    // also discard the samples of the case before, whose times lie ahead of these.
    ms_ = 5000;
    Report(RunEventKind::kRunStarted);
    std::optional<int64_t> left;
    for (int64_t ms = 0; ms <= c.until_ms; ms += 250) {
      // Capped at the number of files: the last case reaches 300 at 3000 ms.
      engine_.FileIndex = std::min(c.index(ms), 200);
      // Overwritten by each sample, so the check below sees the one at until_ms.
      left = Sample(ms).seconds_left;
    }
    EXPECT_EQ(left, c.left);
  }
}

// The percentage has to lie strictly between the share of files and the share of bytes. At index
// 10 a tenth of the files is done, 100 per mille, but nearly 999 per mille of the bytes; either
// one alone would mislead about the time still needed.
TEST_F(RunProgressGuiTest, ThePercentageCountsFilesAndBytes) {
  // Ten large files first, then ninety small ones.
  std::vector<int64_t> lengths(10, 8 * 1024 * 1024);
  // Keeps the ten large entries and appends ninety of 1024 bytes.
  lengths.resize(100, 1024);
  Catalogue(lengths);
  Report(RunEventKind::kRunStarted);
  EXPECT_EQ(Sample(0).per_mille, 0);
  for (const int32_t index : {10, 50, 90}) {
    SCOPED_TRACE(index);
    engine_.FileIndex = index;
    const gui::RunPosition position = Sample(1000);
    const double by_files = 1000.0 * position.files_done / position.files_total;
    const double by_bytes = 1000.0 * static_cast<double>(position.bytes_done) /
                            static_cast<double>(position.bytes_total);
    EXPECT_GT(position.per_mille, by_files) << "the large files weigh more";
    EXPECT_LT(position.per_mille, by_bytes) << "the small files left weigh too";
  }
  engine_.FileIndex = 100;
  // At the end both shares are complete, so the mix must give exactly 1000, with no rounding loss.
  EXPECT_EQ(Sample(2000).per_mille, 1000);
}

// Fixes the exact wording, including the parts that drop out when a value is missing or zero.
TEST(RunProgressTextGuiTest, Texts) {
  gui::RunPosition position{.run = RunKind::kBackup,
                            .files_done = 12,
                            .files_total = 40,
                            .bytes_done = 300,
                            .bytes_total = 900};
  // Pace and time left are still unset, so the text ends after the bytes.
  EXPECT_EQ(gui::PositionText(position).toStdString(), "12 of 40 files · 300 bytes of 900 bytes");
  position.bytes_per_second = 150;
  position.seconds_left = 4;
  EXPECT_EQ(gui::PositionText(position).toStdString(),
            "12 of 40 files · 300 bytes of 900 bytes · 150 bytes/s · about 4 s left");

  // The pairs sit on both sides of the changes of unit. From an hour up the seconds are dropped:
  // 93784 s are 26 h, 3 min and 4 s. Hours go on past 24, and minutes after hours have two digits.
  const struct {
    int64_t seconds;
    const char* text;
  } left[] = {{0, "about 0 s"},           {59, "about 59 s"},
              {60, "about 1 min 00 s"},   {3599, "about 59 min 59 s"},
              {3600, "about 1 h 00 min"}, {93784, "about 26 h 03 min"}};
  for (const auto& c : left) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(gui::TimeLeftText(c.seconds).toStdString(), c.text);
  }

  const TDateTime at = EncodeDateTime({2026, 12, 15, 21, 3, 15});
  // One sample per wording: singular and plural, "no" for zero differences, and errors named only
  // when there are some. The unit stays "bytes" even for 1, and what was read from the drive
  // stands between the differences and the errors.
  const struct {
    gui::RunOutcome outcome;
    const char* text;
  } outcomes[] = {
      {{RunKind::kBackup, RunEnd::kFinished, {.copied = 3, .bytes_copied = 12}, at},
       "Backup finished 15.12.2026 21:03:15: 3 files copied (12 bytes)"},
      {{RunKind::kRestore, RunEnd::kStopped, {.copied = 1, .bytes_copied = 1, .errors = 2}, at},
       "Restore stopped 15.12.2026 21:03:15: 1 file written back (1 bytes), 2 errors"},
      {{RunKind::kBackup, RunEnd::kStopped, {.copied = 2, .bytes_copied = 2, .errors = 1}, at},
       "Backup stopped 15.12.2026 21:03:15: 2 files copied (2 bytes), 1 error"},
      {{RunKind::kCompare, RunEnd::kFinished, {.differences = 1}, at},
       "Compare finished 15.12.2026 21:03:15: 1 difference found"},
      {{RunKind::kClean, RunEnd::kFinished, {.deleted = 1}, at},
       "Clean finished 15.12.2026 21:03:15: 1 file deleted"},
      {{RunKind::kCompare, RunEnd::kFinished, {.differences = 4}, at},
       "Compare finished 15.12.2026 21:03:15: 4 differences found"},
      {{RunKind::kCompare,
        RunEnd::kFinished,
        {.errors = 1, .from_drive = DriveReads{.copies = 3, .bytes = 900}},
        at},
       "Compare finished 15.12.2026 21:03:15: no differences found, 3 copies (900 bytes) read from "
       "the drive, 1 error"},
      {{RunKind::kClean, RunEnd::kFinished, {.deleted = 5}, at},
       "Clean finished 15.12.2026 21:03:15: 5 files deleted"},
  };
  for (const auto& c : outcomes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gui::OutcomeText(c.outcome, Locale{}).toStdString(), c.text);
  }
}

}  // namespace
}  // namespace korvisto
