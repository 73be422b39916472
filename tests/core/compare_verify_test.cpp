// A compare that verifies what the drive holds (CopiesFrom kDrive): the copies it read from the
// drive and their bytes, a copy that the page cache keeps, a target whose sync fails, and the
// command that turns the content check on for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/runs/commands.h"
#include "core/runs/compare_run.h"
#include "core/scan/caption.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/page_cache.h"

namespace korvisto {
namespace {

using testing::SetMtime;
using testing::WriteFile;

constexpr std::time_t kTime = 1700000000;

class CompareVerifyTest : public testing::EngineFixture {
 protected:
  CompareVerifyTest() {
    // Source and copy of each: a short file, which the content check never reads; two of 100000
    // and 50000 bytes, the second with another copy; one whose copy is shorter.
    Pair("short.txt", "abc", "abc");
    Pair("same.bin", std::string(100000, 's'), std::string(100000, 's'));
    Pair("other.bin", std::string(50000, 'o'), std::string(49999, 'o') + "X");
    Pair("longer.txt", "12345678", "1234567");
  }

  void Pair(const std::string& name, const std::string& source, const std::string& copy) {
    WriteFile(src(name), source);
    WriteFile(copy_of(name), copy);
    SetMtime(src(name), kTime);
    SetMtime(copy_of(name), kTime);
  }

  // Scans the sources and compares them with the copies, by content, each copy read from where
  // `copies` says, on `threads` threads.
  std::vector<std::string> Verify(ReadFrom copies, int threads) {
    ScanSources();
    engine_.TargetBase = target() + "/";
    engine_.HashCheck = true;
    engine_.CopiesFrom = copies;
    engine_.CopyThreads = threads;
    const int before = engine_.RunMessages.Count();
    EXPECT_TRUE(RunCompare(engine_, 0));
    return LinesAfter(before);
  }

  static bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::ranges::find(lines, line) != lines.end();
  }
  std::string HashLine(const std::string& name) const {
    return "Different Hash-Code at: " + src(name) + " und " + copy_of(name);
  }

  bool TempInMemory() const {
    struct statfs fs {};
    return statfs(dir_.path().c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
  }
};

TEST_F(CompareVerifyTest, TheRunEndsWithTheCopiesAndBytesItReadFromTheDrive) {
  if (TempInMemory()) GTEST_SKIP() << "the temporary folder lies in memory";
  const struct {
    const char* name;
    ReadFrom copies;
    int threads;
  } cases[] = {
      {"from the drive, copies read on the run's thread", ReadFrom::kDrive, 1},
      {"from the drive, copies read ahead", ReadFrom::kDrive, 4},
      {"as cached", ReadFrom::kCache, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Verify(c.copies, c.threads);
    EXPECT_TRUE(Holds(lines, HashLine("other.bin")));
    EXPECT_EQ(engine_.ResultCount, 2) << "the content line and the length line";
    ASSERT_GE(lines.size(), 2u);
    if (c.copies == ReadFrom::kDrive) {
      EXPECT_EQ(lines[lines.size() - 2], "2 Files gave Errors");
      EXPECT_EQ(lines.back(), "2 copies (150000 Bytes) read from the drive");
      EXPECT_EQ(CaptionText(FinishCaption(engine_, RunKind::kCompare)),
                "2 Files gave Errors; 2 copies (150000 Bytes) read from the drive");
    } else {
      EXPECT_EQ(lines.back(), "2 Files gave Errors");
      EXPECT_EQ(CaptionText(FinishCaption(engine_, RunKind::kCompare)), "2 Files gave Errors");
    }
  }
}

// A copy mapped by another program stays in the page cache: it is reported as not checked, and
// not counted as read from the drive; the others are.
TEST_F(CompareVerifyTest, ACopyThatTheCacheKeepsIsAFailureNotAMatch) {
  if (TempInMemory()) GTEST_SKIP() << "the temporary folder lies in memory";
  const testing::MappedFile mapped(copy_of("same.bin"), 100000);
  ASSERT_TRUE(mapped.ok());
  EXPECT_EQ(mapped.touched(), 's' * 25);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> lines = Verify(ReadFrom::kDrive, threads);
    EXPECT_TRUE(Holds(lines, "Could not Create Hash on: " + src("same.bin") + " → " +
                                 copy_of("same.bin") + " (" +
                                 ReasonText(Failure::Own(Failure::Kind::kKeptInCache)) + ")"));
    EXPECT_TRUE(Holds(lines, HashLine("other.bin")));
    EXPECT_EQ(engine_.Tally.errors, 1);
    EXPECT_EQ(lines.back(), "1 copy (50000 Bytes) read from the drive");
  }
}

// A target whose file system cannot write what it holds is an error; each copy is still read
// from the drive, written there first where it has to be.
TEST_F(CompareVerifyTest, ATargetThatCannotBeSyncedIsAnErrorAndTheRunGoesOn) {
  if (TempInMemory()) GTEST_SKIP() << "the temporary folder lies in memory";
  testing::FaultOs os;
  os.FailNth(testing::OsCall::kSyncfs, 1, EIO);
  const ScopedOs installed(os);
  const std::vector<std::string> lines = Verify(ReadFrom::kDrive, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Error at: " + target() + "/ (" + std::strerror(EIO) + ")");
  EXPECT_TRUE(IsStamped(lines[1], ": Start Compare")) << lines[1];
  EXPECT_TRUE(Holds(lines, HashLine("other.bin")));
  EXPECT_EQ(lines.back(), "2 copies (150000 Bytes) read from the drive");
  EXPECT_EQ(engine_.Tally.errors, 1);
}

// The command's verify compares contents whatever the settings say, and says in its caption what
// it read from the drive; the next compare reads as any other.
TEST_F(CompareVerifyTest, TheVerifyCommandChecksContentsWhateverTheSettingsSay) {
  if (TempInMemory()) GTEST_SKIP() << "the temporary folder lies in memory";
  const testing::FakeHome home;
  AddJobRow(dir_ / "src", "*.*", "No");
  settings_.Hash = false;
  EXPECT_EQ(CompareCommand(engine_, jobs_, ReadFrom::kDrive), CommandOutcome::kCompleted);
  const std::vector<std::string> lines = engine_.RunMessages.Lines().value();
  EXPECT_TRUE(Holds(lines, HashLine("other.bin")));
  EXPECT_EQ(host_.captions.back(),
            "2 Files gave Errors; 2 copies (150000 Bytes) read from the drive");

  EXPECT_EQ(CompareCommand(engine_, jobs_), CommandOutcome::kCompleted);
  EXPECT_EQ(host_.captions.back(), "1 Files gave Errors") << "length and time only";
}

}  // namespace
}  // namespace korvisto
