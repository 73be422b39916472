#include "core/runs/compare_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/platform/clock.h"
#include "core/runs/backup_run.h"
#include "core/runs/run_target.h"
#include "support/coarse_times_os.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::AppendEntry;
using testing::OsCall;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

// An even second, which a target with two-second steps stores unchanged. The rounding test relies
// on this: kSourceTime + 1 is stored as kSourceTime, and kSourceTime + 3 as kSourceTime + 2.
constexpr std::time_t kSourceTime = 1700000000;

class CompareRunTest : public testing::EngineFixture {
 protected:
  // Formats with the engine's own locale, so the expected date lines do not depend on one fixed
  // date format.
  std::string TimeText(std::time_t seconds, long nanoseconds) const {
    return DateTimeToStr(TimespecToDateTime({seconds, nanoseconds}), engine_.locale());
  }

  // `count` entries whose copies are all one 3-byte file: those at `other_length` claim a
  // source of 5 bytes, all others match the copy's length and time.
  void FillCatalogue(int count, const std::vector<int>& other_length) {
    WriteFile(copy(), "abc");
    SetMtime(copy(), kSourceTime);
    engine_.ResetFileList();
    // No scan runs here, so the base on which Compare builds its RunTarget has to be set by hand.
    engine_.TargetBase = target() + "/";
    for (int i = 0; i < count; ++i) {
      // With other_length {0, 120}, entries 0 and 120 claim 5 bytes and the others 3. The source
      // on disk has 3 bytes either way, so a reported 5 can only come from the catalogue: the
      // comparison goes by the scanned length.
      const bool differs = std::ranges::find(other_length, i) != other_length.end();
      WriteFile(src("f" + std::to_string(i)), "abc");
      SetMtime(src("f" + std::to_string(i)), kSourceTime);
      AppendEntry(engine_, {src("f" + std::to_string(i)), copy(), timespec{kSourceTime, 0},
                            differs ? 5 : 3});
    }
  }
  std::string copy() const { return bak("copy"); }
  // CompareEntry of entry `index` as a run on the copies below TargetBase makes it.
  bool Compare(int32_t index) {
    // Built anew for each call, so nothing it holds about the target carries over when a case
    // replaces the files there.
    RunTarget run_target(engine_, RunKind::kCompare, engine_.TargetBase);
    return CompareEntry(engine_, index, run_target);
  }
  // The 5 and the 3 are the lengths FillCatalogue gives a differing entry and the shared copy;
  // change them together.
  std::string LengthLine(int index) const {
    return "Different filelength at: " + src("f" + std::to_string(index)) + " (5 Bytes) and " +
           copy() + " (3 Bytes)";
  }
};

// The checks have an order, and an entry writes at most one line: a copy that is not there gives
// none, then length comes before date and date before hash. The hash is compared only if Hash is
// on and length and time agree.
TEST_F(CompareRunTest, DecisionTable) {
  enum class Copy {
    kMissing,
    kSame,
    // Differs in two ways on purpose: only the length line may appear, which shows that the date
    // is not reported on top of it.
    kOtherLengthAndTime,
    kAnHourNewer,
    // Together with kAnHourNewer this shows that a time difference counts in both directions and
    // down to one millisecond.
    kAMillisecondOlder,
    kOtherBytes
  };
  enum class Line { kNone, kLength, kDate, kHash };
  struct Case {
    const char* name;
    Copy copy;
    bool hash;
    Line line;
  } cases[] = {
      {"missing copy", Copy::kMissing, false, Line::kNone},
      {"missing copy, hash on", Copy::kMissing, true, Line::kNone},
      {"same copy, hash on", Copy::kSame, true, Line::kNone},
      {"other length and time", Copy::kOtherLengthAndTime, false, Line::kLength},
      {"other length and time, hash on", Copy::kOtherLengthAndTime, true, Line::kLength},
      {"an hour newer", Copy::kAnHourNewer, false, Line::kDate},
      {"a millisecond older, hash on", Copy::kAMillisecondOlder, true, Line::kDate},
      {"other bytes, hash off", Copy::kOtherBytes, false, Line::kNone},
      {"other bytes, hash on", Copy::kOtherBytes, true, Line::kHash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the copy of the previous case would still be there when a case needs it to be
    // absent.
    std::filesystem::remove_all(target());
    WriteFile(src("f.txt"), "source content");
    // 5,000,000 ns are 5 ms, which leaves room for the copy that is one millisecond older, at
    // 4,000,000 ns.
    SetMtime(src("f.txt"), kSourceTime, 5000000);
    std::string content = "source content";
    std::time_t seconds = kSourceTime;
    long nanoseconds = 5000000;
    switch (c.copy) {
      case Copy::kMissing:
      case Copy::kSame:
        break;
      case Copy::kOtherLengthAndTime:
        // 3 bytes against the 14 of "source content", the numbers the expected length line shows.
        content = "old";
        seconds += 3600;
        break;
      case Copy::kAnHourNewer:
        seconds += 3600;
        break;
      case Copy::kAMillisecondOlder:
        nanoseconds = 4000000;
        break;
      case Copy::kOtherBytes:
        // Also 14 bytes, with the time left equal, so only the hash can tell the two files apart.
        content = "SOURCE CONTENT";
        break;
    }
    if (c.copy != Copy::kMissing) {
      WriteFile(copy_of("f.txt"), content);
      SetMtime(copy_of("f.txt"), seconds, nanoseconds);
    }
    settings_.Hash = c.hash;
    ScanSources();
    const int lines_before = engine_.RunMessages.Count();
    // True comes back for differing hashes only. A length or date difference is written and
    // counted, yet returns false, so the return value does not tell whether the entry matched.
    EXPECT_EQ(Compare(0), c.line == Line::kHash);
    std::vector<std::string> expected;
    switch (c.line) {
      case Line::kNone:
        break;
      case Line::kLength:
        expected = {"Different filelength at: " + src("f.txt") + " (14 Bytes) and " +
                    copy_of("f.txt") + " (3 Bytes)"};
        break;
      case Line::kDate:
        expected = {"Different Filedate at: " + src("f.txt") + " (" +
                    TimeText(kSourceTime, 5000000) + ") and " + copy_of("f.txt") + " (" +
                    TimeText(seconds, nanoseconds) + ")"};
        break;
      case Line::kHash:
        expected = {"Different Hash-Code at: " + src("f.txt") + " und " + copy_of("f.txt")};
        break;
    }
    EXPECT_EQ(LinesAfter(lines_before), expected);
    EXPECT_EQ(engine_.ResultCount, static_cast<int>(expected.size()));
    if (c.copy != Copy::kMissing) {
      // The comparison only reads: even a copy reported as different keeps its bytes.
      EXPECT_EQ(ReadFile(copy_of("f.txt")), content);
    }
  }
}

// The catalogue keeps the length and time from the scan, so both checks still pass after the
// source is deleted. The loss shows only when the hash step opens the file, and ENOENT then ends
// up in the line. The entry returns false but is counted in ResultCount.
TEST_F(CompareRunTest, SourceGoneSinceTheScanGivesTheHashFailureLine) {
  WriteFile(src("f.txt"), "12345678");
  WriteFile(copy_of("f.txt"), "12345678");
  SetMtime(src("f.txt"), kSourceTime);
  SetMtime(copy_of("f.txt"), kSourceTime);
  settings_.Hash = true;
  ScanSources();
  std::filesystem::remove(src("f.txt"));
  const int lines_before = engine_.RunMessages.Count();
  EXPECT_FALSE(Compare(0));
  EXPECT_EQ(LinesAfter(lines_before),
            std::vector<std::string>{"Could not Create Hash on: " + src("f.txt") + " → " +
                                     copy_of("f.txt") + " (" + std::strerror(ENOENT) + ")"});
  EXPECT_EQ(engine_.ResultCount, 1);
}

// A copy is looked at level by level without following links: a link in its place, or in place
// of a folder on its way, is reported and what it points to is never compared. A copy or source
// that cannot be opened or read gives the hash failure line with its reason; all of them count,
// and as failures or differences they make the run's exit status.
TEST_F(CompareRunTest, LinksAndUnreadableFilesAreReportedNeverPassedOver) {
  enum class Plant { kNone, kLinkAsCopy, kLinkAsFolder };
  struct Case {
    const char* name;
    Plant plant;
    // Takes effect only with a non-empty fault_path; in the link cases kOpen merely fills the
    // field, and no injected fault is expected.
    OsCall fault;
    std::string fault_path;  // "" for no fault
    std::string line;        // what the entry writes, with @S for the source and @C for the copy
    bool difference;         // counted as a difference, else as an error
  } cases[] = {
      {"a link as the copy", Plant::kLinkAsCopy, OsCall::kOpen, "",
       "Link in the backup passed over: @C", true},
      {"a link as the copy's folder", Plant::kLinkAsFolder, OsCall::kOpen, "",
       "Could not Create Hash on: @S → @C (a link stands in place of a folder)", false},
      {"the copy's folder cannot be opened", Plant::kNone, OsCall::kOpen, copy_of("sub"),
       "Could not Create Hash on: @S → @C (" + std::string(std::strerror(EACCES)) + ")", false},
      {"the copy cannot be looked at", Plant::kNone, OsCall::kStat, copy_of("sub/f.txt"),
       "Could not Create Hash on: @S → @C (" + std::string(std::strerror(EIO)) + ")", false},
      {"the copy cannot be read", Plant::kNone, OsCall::kRead, copy_of("sub/f.txt"),
       "Could not Create Hash on: @S → @C (" + std::string(std::strerror(EIO)) + ")", false},
      {"the source cannot be read", Plant::kNone, OsCall::kRead, src("sub/f.txt"),
       "Could not Create Hash on: @S → @C (" + std::string(std::strerror(EIO)) + ")", false},
  };
  settings_.Hash = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target());
    std::filesystem::remove_all(dir_ / "elsewhere");
    WriteFile(src("sub/f.txt"), "the same content");
    SetMtime(src("sub/f.txt"), kSourceTime);
    // Bytes and time behind the link equal the source's. A comparison that followed the link would
    // find no difference and write nothing, so the expected line proves that it did not.
    WriteFile(dir_ / "elsewhere/f.txt", "the same content");
    SetMtime(dir_ / "elsewhere/f.txt", kSourceTime);
    switch (c.plant) {
      case Plant::kNone:
        WriteFile(copy_of("sub/f.txt"), "the same content");
        SetMtime(copy_of("sub/f.txt"), kSourceTime);
        break;
      case Plant::kLinkAsCopy:
        testing::MakeDirs(copy_of("sub"));
        std::filesystem::create_symlink(dir_ / "elsewhere/f.txt", copy_of("sub/f.txt"));
        break;
      case Plant::kLinkAsFolder:
        // Creates the folder that is to hold the link "sub"; the link cannot be created without
        // its parent.
        testing::MakeDirs(copy_of(""));
        std::filesystem::create_directory_symlink(dir_ / "elsewhere", copy_of("sub"));
        break;
    }
    // Scanned before the fault is installed, so that the fault hits the comparison and not the
    // scan.
    ScanSources();
    // Both counters are checked below for this case alone, so what earlier cases added has to go.
    engine_.ResultCount = 0;
    engine_.Tally = {};
    const int lines_before = engine_.RunMessages.Count();
    {
      testing::FaultOs os;
      // The first call of this kind on the path fails: an open with EACCES, a stat or read with
      // EIO. These must agree with the strerror texts in the table.
      if (!c.fault_path.empty())
        os.FailNth(c.fault, 1, c.fault == OsCall::kOpen ? EACCES : EIO, c.fault_path);
      ScopedOs installed(os);
      EXPECT_FALSE(Compare(0));
      // Proves that the planned fault was really hit; otherwise a case could pass for another
      // reason.
      EXPECT_EQ(os.Injected(c.fault), c.fault_path.empty() ? 0 : 1);
    }
    std::string line = c.line;
    // The line about a link as the copy names no source, so "@S" may be absent, while "@C" stands
    // in every expected line.
    if (const size_t at = line.find("@S"); at != std::string::npos) {
      line.replace(at, 2, src("sub/f.txt"));
    }
    line.replace(line.find("@C"), 2, copy_of("sub/f.txt"));
    EXPECT_EQ(LinesAfter(lines_before), std::vector<std::string>{line});
    EXPECT_EQ(engine_.ResultCount, 1);
    EXPECT_EQ(engine_.Tally.differences, c.difference ? 1 : 0);
    EXPECT_EQ(engine_.Tally.errors, c.difference ? 0 : 1);
  }
}

// Copies on a target that keeps times in steps of two seconds (FAT without FUSE) carry the
// sources' times rounded down: compared as the target stores them, they are no difference, and a
// copy older than that step still is one.
TEST_F(CompareRunTest, TimesAreComparedAsATargetThatRoundsThemStoresThem) {
  // Stored in two-second steps, the copies get kSourceTime, kSourceTime, kSourceTime + 2 and
  // kSourceTime + 4. The first three sources are newer than their copies by less than two seconds
  // and must still count as equal.
  const struct {
    const char* name;
    std::time_t seconds;
    long nanoseconds;
  } kSources[] = {
      {"odd second", kSourceTime + 1, 123'456'789},
      {"even second", kSourceTime, 999'999'999},
      {"whole odd second", kSourceTime + 3, 0},
      {"copy two seconds old", kSourceTime + 5, 0},
  };
  for (const auto& source : kSources) {
    WriteFile(src(source.name), source.name);
    SetMtime(src(source.name), source.seconds, source.nanoseconds);
  }
  // Stays installed for the backup and the comparison, so both see the same coarse target.
  testing::CoarseTimesOs os;
  const ScopedOs installed(os);
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));
  ASSERT_EQ(engine_.ResultCount, 4);
  // Two seconds below the stored kSourceTime + 4, so one whole step too old. The value is even, so
  // rounding would not change it.
  SetMtime(copy_of("copy two seconds old"), kSourceTime + 2);
  ScanSources();
  const int lines_before = engine_.RunMessages.Count();
  RunCompare(engine_, 0);

  EXPECT_EQ(engine_.ResultCount, 1);
  const std::vector<std::string> lines = LinesAfter(lines_before);
  // The start line, one date line, the finish line and the count line.
  ASSERT_EQ(lines.size(), 4u);
  // The line shows the source's real time, kSourceTime + 5, not the rounded one used for the
  // comparison.
  EXPECT_EQ(lines[1], "Different Filedate at: " + src("copy two seconds old") + " (" +
                          TimeText(kSourceTime + 5, 0) + ") and " +
                          copy_of("copy two seconds old") + " (" + TimeText(kSourceTime + 2, 0) +
                          ")");
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// Messages are processed after every full hundred entries: 250 entries give two calls, at 100 and
// 200, and the last 50 give none. The differences at 0, 120 and 249 cover the first entry, the
// middle and the last, incomplete hundred.
TEST_F(CompareRunTest, RunLogsItsEndsAndProcessesMessagesEveryHundredEntries) {
  struct Case {
    const char* name;
    int count;
    std::vector<int> other_length;
    int messages;
  } cases[] = {
      {"empty catalogue", 0, {}, 0},
      {"250 entries", 250, {0, 120, 249}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillCatalogue(c.count, c.other_length);
    // A leftover count from an earlier run; the run has to start again from 0, or the totals below
    // would be 7 too high.
    engine_.ResultCount = 7;
    host_.messages_processed = 0;
    const int lines_before = engine_.RunMessages.Count();
    RunCompare(engine_, 0);
    EXPECT_EQ(host_.messages_processed, c.messages);
    EXPECT_EQ(engine_.FileIndex, c.count);
    const int differences = static_cast<int>(c.other_length.size());
    EXPECT_EQ(engine_.ResultCount, differences);
    const std::vector<std::string> lines = LinesAfter(lines_before);
    // Besides one line per difference there are the start, finish and count lines, so an empty
    // catalogue still gives three.
    ASSERT_EQ(lines.size(), c.other_length.size() + 3);
    EXPECT_TRUE(IsStamped(lines[0], ": Start Compare")) << lines[0];
    for (int i = 0; i < differences; ++i) {
      EXPECT_EQ(lines[static_cast<size_t>(i) + 1],
                LengthLine(c.other_length[static_cast<size_t>(i)]));
    }
    EXPECT_TRUE(IsStamped(lines[lines.size() - 2], ": Finish Compare")) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), std::to_string(differences) + " Files gave Errors");
  }
}

TEST_F(CompareRunTest, AbortStopsTheRunWithAStopLine) {
  FillCatalogue(250, {0, 120});
  // The abort arrives while messages are processed, first after entries 0 to 99. The run therefore
  // ends with FileIndex at 100, entry 120 is not reached, and only the difference at entry 0 is
  // counted.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  const int lines_before = engine_.RunMessages.Count();
  EXPECT_FALSE(RunCompare(engine_, 0));
  EXPECT_EQ(host_.messages_processed, 1);
  EXPECT_EQ(engine_.FileIndex, 100);
  EXPECT_EQ(engine_.ResultCount, 1);
  const std::vector<std::string> lines = LinesAfter(lines_before);
  // The stop line carries the count itself and replaces both the finish line and the count line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(IsStamped(lines[0], ": Start Compare")) << lines[0];
  EXPECT_EQ(lines[1], LengthLine(0));
  EXPECT_TRUE(IsStamped(lines[2], ": Compare stopped, 1 Files gave Errors")) << lines[2];
}

TEST_F(CompareRunTest, ProgressShowsTheCountThenTheFinishTextAndStopsTheTimer) {
  engine_.FileCount = 3;
  engine_.ResultCount = 2;
  host_.StartTimer(1000, [this] { CompareProgress(engine_); });
  engine_.FileIndex = 1;
  host_.Tick();
  EXPECT_EQ(host_.captions, std::vector<std::string>{"Compare File 1 of 3,"});
  EXPECT_TRUE(host_.timer);
  engine_.FileIndex = 3;
  host_.Tick();
  EXPECT_FALSE(host_.timer);
  EXPECT_EQ(host_.captions.back(), "2 Files gave Errors");
}

}  // namespace
}  // namespace korvisto
