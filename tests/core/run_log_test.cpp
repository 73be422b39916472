#include "core/runs/run_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/os.h"
#include "support/fault_os.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::FaultOs;
using testing::OsCall;
using testing::ScopedEnv;
using testing::TempDir;

// Lines that try the edges: empty ones, line breaks inside a line, lines about 64 KiB long with
// their CR LF (the longest length kept in 16 bits and those beyond), a line longer than a piece
// of the scratch file, and enough lines for many pieces.
std::vector<std::string> SampleLines() {
  std::vector<std::string> lines = {"",
                                    "first",
                                    "a line\nwith breaks\r\ninside",
                                    "",
                                    std::string(65'532, 'a'),
                                    std::string(65'533, 'b'),
                                    "between",
                                    std::string(65'534, 'c'),
                                    std::string(300 * 1024, 'L')};
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("2026-12-15 06:51:00: /src/f" + std::to_string(i) + " → /backup/src/f");
  }
  lines.push_back("last");
  return lines;
}

// The text of the message file: every line followed by CR LF.
std::string MessageText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Whether `log` holds exactly `lines`, by every way of reading it.
void ExpectHolds(const RunLog& log, const std::vector<std::string>& lines) {
  ASSERT_EQ(log.Count(), static_cast<int>(lines.size()));
  for (int i = 0; i < log.Count(); ++i)
    ASSERT_EQ(log.Line(i).value(), lines[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(log.Lines().value(), lines);
  std::string text;
  int pieces = 0;
  EXPECT_TRUE(Done(log.WriteText([&](std::string_view piece) {
    text += piece;
    ++pieces;
  })));
  EXPECT_EQ(text, MessageText(lines));
  EXPECT_GT(pieces, 1);  // a large log is handed over in pieces
}

// The scratch file goes to a folder of the test's own, so the faults can name it.
class RunLogTest : public ::testing::Test {
 protected:
  RunLogTest() { os_.FailNth(OsCall::kWrite, 0, 0, scratch_.path()); }

  TempDir scratch_;
  ScopedEnv tmpdir_{"TMPDIR", scratch_.path()};
  // The scratch file is an unnamed file of the system's temporary folder.
  FaultOs os_{testing::UnnamedFiles::kMade};
  ScopedOs installed_{os_};
};

TEST_F(RunLogTest, BothKeepingsHoldEveryLine) {
  const struct {
    const char* name;
    LogKeeping keeping;
    bool written_to_scratch;
  } kCases[] = {
      {"in memory", LogKeeping::kInMemory, false},
      {"scratch file", LogKeeping::kScratchFile, true},
  };
  const std::vector<std::string> lines = SampleLines();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int writes_before = os_.Calls(OsCall::kWrite);
    RunLog log(c.keeping);
    EXPECT_EQ(log.Count(), 0);
    for (const std::string& line : lines) log.Add(line);
    ExpectHolds(log, lines);
    EXPECT_EQ(os_.Calls(OsCall::kWrite) > writes_before, c.written_to_scratch);
  }
}

TEST_F(RunLogTest, LinesStayWhenTheScratchFileFails) {
  const struct {
    const char* name;
    OsCall kind;  // the n-th call of this kind on the scratch file fails
    int n;
    int writes;  // writes to the scratch file in all
  } kCases[] = {
      {"scratch file cannot be made", OsCall::kOpen, 1, 0},
      {"disk full at the first piece", OsCall::kWrite, 1, 1},
      {"disk full at the third piece", OsCall::kWrite, 3, 3},
  };
  const std::vector<std::string> lines = SampleLines();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    os_.FailNth(OsCall::kWrite, 0, 0, scratch_.path());
    os_.FailNth(c.kind, c.n, ENOSPC, scratch_.path());
    RunLog log(LogKeeping::kScratchFile);
    for (const std::string& line : lines) log.Add(line);
    ExpectHolds(log, lines);
    EXPECT_EQ(os_.Injected(c.kind), 1);
    // After a failed piece the text stays in memory: nothing more is tried.
    EXPECT_EQ(os_.Calls(OsCall::kWrite), c.writes);
  }
}

TEST_F(RunLogTest, UnreadableScratchFileFailsTheText) {
  RunLog log(LogKeeping::kScratchFile);
  for (const std::string& line : SampleLines()) log.Add(line);
  os_.FailNth(OsCall::kRead, 1, EIO, scratch_.path());
  const Status written = log.WriteText([](std::string_view) {});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().error, EIO);
  EXPECT_EQ(os_.Injected(OsCall::kRead), 1);
}

}  // namespace
}  // namespace korvisto
