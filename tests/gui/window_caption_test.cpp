// The status captions of the commands in the window: the program's own words with "1 file" for
// one, a finished run's errors as a count.
#include "gui/window_caption.h"

#include <gtest/gtest.h>

#include "gui/text.h"

namespace korvisto {
namespace {

using Kind = Caption::Kind;

RunTally Errors(int32_t errors, int32_t not_stored = 0) {
  RunTally tally;
  tally.errors = errors;
  tally.not_stored = not_stored;
  return tally;
}

// A caption of each kind and run, with counts other than 1 and no errors.
const Caption kEachCaption[] = {
    {.kind = Kind::kSearching, .run = RunKind::kBackup},
    {.kind = Kind::kSearching, .run = RunKind::kRestore},
    {.kind = Kind::kSearching, .run = RunKind::kCompare},
    {.kind = Kind::kSearching, .run = RunKind::kClean},
    {.kind = Kind::kMaskScanned, .count = 12},
    {.kind = Kind::kFilesFound, .count = 0},
    {.kind = Kind::kAtFile, .run = RunKind::kBackup, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kRestore, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kCompare, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kClean, .count = 3, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kClean, .count = 12, .total = 40},
    {.kind = Kind::kNothingCompared, .run = RunKind::kCompare},
};

TEST(WindowCaptionTest, TheWindowSaysWhatTheCommandLineSays) {
  for (const Caption& caption : kEachCaption) {
    const QString words = gui::FromStd(CaptionText(caption));
    SCOPED_TRACE(words.toStdString());
    EXPECT_EQ(gui::WindowCaption(caption), words);
  }
}

TEST(WindowCaptionTest, OneFileIsOneFileAndErrorsAreACount) {
  const struct {
    Caption caption;
    const char* words;
  } cases[] = {
      {{.kind = Kind::kMaskScanned, .count = 1}, "1 file found."},
      {{.kind = Kind::kFilesFound, .count = 1}, "1 File found"},
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 1},
       "Backup finished 1 file copied"},
      {{.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 1},
       "Restore finished 1 File write back"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 1}, "1 File gave Errors"},
      {{.kind = Kind::kFinished, .run = RunKind::kClean, .count = 0, .total = 1},
       "Cleaning finished 0 of 1 file deleted"},
      // The failures panel shows the errors with their reasons and the way to the whole log.
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 0, .tally = Errors(3, 2)},
       "Backup finished 0 files copied, 3 errors"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .tally = Errors(1)},
       "Compare finished, no differences found, 1 error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(gui::WindowCaption(c.caption), c.words);
  }
}

}  // namespace
}  // namespace korvisto
