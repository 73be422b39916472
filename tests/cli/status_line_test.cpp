#include "cli/status_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvisto::cli {
namespace {

// The status line tells what the run at hand does: a compare or a clean copies nothing.
TEST(ProgressMeasure, SaysWhatTheRunDidSoFar) {
  RunTally tally;
  tally.bytes_copied = 3 * 1024 * 1024;
  tally.deleted = 4;
  tally.differences = 2;
  struct Case {
    RunKind run;
    int32_t index;
    int32_t count;
    std::string measure;
  };
  const Case cases[] = {
      {RunKind::kBackup, 12, 24, "[##########..........] 12/24 files, 3.0 MiB copied, 1.5 MiB/s  "},
      {RunKind::kRestore, 24, 24,
       "[####################] 24/24 files, 3.0 MiB copied, 1.5 MiB/s  "},
      {RunKind::kCompare, 0, 24, "[....................] 0/24 files, 2 differences  "},
      {RunKind::kClean, 6, 24, "[#####...............] 6/24 files, 4 deleted  "},
      {RunKind::kBackup, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure);
    EXPECT_EQ(ProgressMeasure(c.run, tally, c.index, c.count, 2.0), c.measure);
  }
  EXPECT_EQ(ProgressMeasure(RunKind::kClean, tally, 6, 24, 2.0, ProgressBar::kLeftOut),
            "6/24 files, 4 deleted  ");
}

// On a narrow terminal the file's own name stays whole, and its folder gives way.
TEST(FitPath, KeepsTheFileNameAndShortensTheFolder) {
  struct Case {
    std::string path;
    size_t columns;
    std::string fitted;
  } cases[] = {
      {"/home/anna/letters/a.txt", 24, "/home/anna/letters/a.txt"},
      {"/home/anna/letters/a.txt", 16, "/hom...ers/a.txt"},
      {"/home/anna/letters/caf\xC3\xA9.txt", 12, ".../caf\xC3\xA9.txt"},
      {"/home/anna/a-rather-long-name.txt", 20, "a-rather...-name.txt"},
      {"no-folder-at-all.txt", 10, "no-....txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in " + std::to_string(c.columns));
    EXPECT_EQ(FitPath(c.path, c.columns), c.fitted);
  }
}

TEST(FitToWidth, KeepsStartAndEndAndWholeCharacters) {
  struct Case {
    std::string text;
    size_t columns;
    std::string fitted;
  } cases[] = {
      {"/home/anna/a.txt", 16, "/home/anna/a.txt"},
      {"/home/anna/a.txt", 15, "/home/.../a.txt"},
      {"/home/anna/a.txt", 10, "/ho....txt"},
      // Each of ä, €, 😀 is one column of two, three and four bytes.
      {"ää€€😀😀ää", 8, "ää€€😀😀ää"},
      {"ää€€😀😀ää", 7, "ää...ää"},
      {"ää€€😀😀ää", 6, "ä...ää"},
      {"€€€€€€", 4, "...€"},
      {"abcdef", 3, "..."},
      {"abcdef", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.columns));
    EXPECT_EQ(FitToWidth(c.text, c.columns), c.fitted);
  }
}

// What a StatusLine wrote into a stream in memory (no terminal, so 80 columns).
class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() : stream_(open_memstream(&buffer_, &size_)) {}
  ~StatusLineTest() override {
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::string Written() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
};

constexpr const char* kErase = "\r\033[K";

// A printed line goes above the status line, which is drawn again under it at once.
TEST_F(StatusLineTest, PrintedLinesGoAboveTheLine) {
  StatusLine status(stream_);
  status.Print(stream_, "before\n");
  status.Show("3 files found.");
  status.Print(stream_, "a line\n");
  EXPECT_EQ(Written(), std::string("before\n") + kErase + "3 files found." + kErase + "a line\n" +
                           kErase + "3 files found.");
  status.Clear();
  status.Print(stream_, "after\n");
  EXPECT_TRUE(Written().ends_with(std::string("3 files found.") + kErase + "after\n"));
}

// During a run the line shows the run's measure and its file, and the run's end clears it.
TEST_F(StatusLineTest, ARunShowsItsProgressUntilItEnds) {
  StatusLine status(stream_);
  status.Show("Search for File to Backup");
  RunProgress progress;
  progress.count = 4;
  progress.index = 1;
  progress.file = "/home/anna/caf\xE9.txt";
  status.StartRun(progress);
  progress.index = 2;
  progress.tally.bytes_copied = 2048;
  progress.file = std::string(200, 'x');
  status.Update(progress);
  status.Print(stream_, "/home/anna/a.txt → /backup/home/anna/a.txt\n");
  status.Clear();
  const std::string written = Written();
  EXPECT_NE(written.find("[#####...............] 1/4 files, 0 B copied, 0 B/s  "
                         "/home/anna/caf\\xE9.txt"),
            std::string::npos)
      << written;
  const size_t printed = written.find(std::string(kErase) + "/home/anna/a.txt → ");
  ASSERT_NE(printed, std::string::npos) << written;
  // Drawn again after the printed line, the file shortened to fit 79 columns.
  const std::string after = written.substr(written.find('\n', printed) + 1);
  EXPECT_TRUE(after.starts_with(std::string(kErase) + "[##########..........] 2/4 files, 2.0 KiB "
                                                      "copied, "))
      << after;
  const size_t start = std::string(kErase).size();
  const std::string redrawn = after.substr(start, after.find('\r', start) - start);
  EXPECT_EQ(redrawn.size(), 79u) << redrawn;
  EXPECT_NE(redrawn.find("xxx...xxx"), std::string::npos) << redrawn;
  EXPECT_TRUE(written.ends_with(kErase)) << written;
  // A caption after the run shows again.
  status.Show("Backup finished");
  EXPECT_TRUE(Written().ends_with(std::string(kErase) + "Backup finished"));
}

// Without a terminal nothing is drawn, and lines are printed as they are.
TEST_F(StatusLineTest, WithoutATerminalOnlyTheLinesArePrinted) {
  StatusLine status(nullptr);
  status.Show("3 files found.");
  status.StartRun(RunProgress{});
  status.Print(stream_, "a line\n");
  status.Clear();
  EXPECT_EQ(Written(), "a line\n");
}

}  // namespace
}  // namespace korvisto::cli
