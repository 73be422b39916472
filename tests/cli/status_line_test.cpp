#include "cli/status_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace korvisto::cli {
namespace {

// The status line tells what the run at hand does: a compare or a clean copies nothing.
TEST(ProgressLayout, SaysWhatTheRunDidSoFar) {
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
      {RunKind::kBackup, 12, 24, "[##########..........] 12/24 files, 3.0 MiB copied, 1.5 MiB/s"},
      {RunKind::kRestore, 24, 24, "[####################] 24/24 files, 3.0 MiB copied, 1.5 MiB/s"},
      {RunKind::kCompare, 0, 24, "[....................] 0/24 files, 2 differences"},
      {RunKind::kClean, 6, 24, "[#####...............] 6/24 files, 4 deleted"},
      {RunKind::kBackup, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure);
    const RunProgress progress{
        .run = c.run, .tally = tally, .index = c.index, .count = c.count, .file = ""};
    EXPECT_EQ(ProgressLayout(progress, 2.0, 200), c.measure);
  }
}

// The number of code points of `text`, the columns it takes on the line.
size_t Columns(const std::string& text) {
  return static_cast<size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// At every width the line fits, and keeps what matters most: the counts, the bytes, the rate,
// the file's own name, then the bar; a part that does not fit is left out whole, never cut.
TEST(ProgressLayout, EveryWidthKeepsTheMostImportantPartsWhole) {
  RunTally tally;
  tally.bytes_copied = int64_t{1536} * 1024 * 1024;
  const std::string name = "holiday-at-the-sea-0042.jpg";
  const RunProgress progress{.run = RunKind::kBackup,
                             .tally = tally,
                             .index = 1561,
                             .count = 30000,
                             .file = "/home/anna/Pictures/2026/" + name};
  const std::string counts = "1561/30000 files";
  const std::string bytes = ", 1.5 GiB copied";
  const std::string rate = ", 25.6 MiB/s";
  const std::string bar = "[#...................] ";
  struct Row {
    size_t columns;
    std::string line;
  } rows[] = {
      {20, counts},
      {29, counts},                     // a name gets twelve columns or none
      {30, counts + "  holi...2.jpg"},  // shortened in its middle
      {32, counts + bytes},             // the bytes before the name
      {44, counts + bytes + rate},      // and the rate
      {58, counts + bytes + rate + "  holi...2.jpg"},
      {73, counts + bytes + rate + "  " + name},
      {83, counts + bytes + rate + "  /ho...026/" + name},  // the folder gives way first
      {98, counts + bytes + rate + "  /home/anna/Pictures/2026/" + name},
      {99, bar + counts + bytes + rate + "  " + name},  // thirty columns left beside the bar
      {121, bar + counts + bytes + rate + "  /home/anna/Pictures/2026/" + name},
      {200, bar + counts + bytes + rate + "  /home/anna/Pictures/2026/" + name},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.columns);
    EXPECT_EQ(ProgressLayout(progress, 60.0, row.columns), row.line);
  }
  // Between the rows: each width holds its line, and a wider one never shows less.
  const std::vector<std::string> parts = {counts, bytes, rate, name};
  size_t shown_before = 0;
  for (size_t columns = 20; columns <= 200; ++columns) {
    SCOPED_TRACE(columns);
    const std::string line = ProgressLayout(progress, 60.0, columns);
    EXPECT_LE(Columns(line), columns) << line;
    size_t shown = 0;
    while (shown < 3 && line.find(parts[shown]) != std::string::npos) ++shown;
    // No number is cut: what follows the parts shown is the file, or nothing.
    const size_t numbers_end = line.find(parts[shown - 1]) + parts[shown - 1].size();
    EXPECT_TRUE(numbers_end == line.size() || line.substr(numbers_end, 2) == "  ") << line;
    if (line.find(name) != std::string::npos) ++shown;
    EXPECT_GE(shown, shown_before) << line;
    shown_before = shown;
  }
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
  // Drawn again after the printed line, the file shortened to fit 77 columns (80 less those
  // kept free), which leave no room for the bar beside it.
  const std::string after = written.substr(written.find('\n', printed) + 1);
  EXPECT_TRUE(after.starts_with(std::string(kErase) + "2/4 files, 2.0 KiB copied, ")) << after;
  const size_t start = std::string(kErase).size();
  const std::string redrawn = after.substr(start, after.find('\r', start) - start);
  EXPECT_EQ(redrawn.size(), 77u) << redrawn;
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
