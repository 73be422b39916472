#include "cli/cli_host.h"

#include <gtest/gtest.h>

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
      {RunKind::kBackup, 12, 24, "[############............] 3.0 MiB copied, 1.5 MiB/s  "},
      {RunKind::kRestore, 24, 24, "[########################] 3.0 MiB copied, 1.5 MiB/s  "},
      {RunKind::kCompare, 0, 24, "[........................] 2 differences  "},
      {RunKind::kClean, 6, 24, "[######..................] 4 deleted  "},
      {RunKind::kBackup, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure);
    EXPECT_EQ(ProgressMeasure(c.run, tally, c.index, c.count, 2.0), c.measure);
  }
}

}  // namespace
}  // namespace korvisto::cli
