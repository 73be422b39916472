/*
 * Checks the status texts shown during a run by building Caption values by hand and comparing what
 * CaptionText makes of them with the exact wording. Each table row names a kind, mostly with the
 * run it belongs to, and sets just the fields that matter there. No engine, file or clock takes
 * part, so a failure points at the wording or at the choice of text for a kind and run.
 */
#include "core/scan/caption.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

using Kind = Caption::Kind;

// Leaves every other field of the tally at its default, so a caption built with it gets no part
// about reads from the drive.
RunTally Errors(int32_t errors, int32_t not_stored = 0) {
  RunTally tally;
  tally.errors = errors;
  tally.not_stored = not_stored;
  return tally;
}

// The wording is fixed to the letter, uneven capitals and full stops included, and has no
// singular: a count of 1 gives "1 files found." A finished backup shows its count alone, while a
// finished clean shows 3 of 40. Additions follow in a fixed order: errors, then names that cannot
// be stored.
TEST(CaptionTest, EachCaptionInTheProgramsOwnWords) {
  const struct {
    Caption caption;
    const char* text;
  } cases[] = {
      {{.kind = Kind::kSearching, .run = RunKind::kBackup}, "Search for File to Backup"},
      {{.kind = Kind::kSearching, .run = RunKind::kRestore}, "Search for Files for Restore"},
      {{.kind = Kind::kSearching, .run = RunKind::kCompare}, "Search for Files for Compare"},
      {{.kind = Kind::kSearching, .run = RunKind::kClean}, "Search for Files for Clean/Delete"},
      {{.kind = Kind::kMaskScanned, .count = 1}, "1 files found."},
      {{.kind = Kind::kFilesFound, .count = 12}, "12 Files found"},
      {{.kind = Kind::kAtFile, .run = RunKind::kBackup, .count = 3, .total = 40},
       "Copy File 3 of 40"},
      {{.kind = Kind::kAtFile, .run = RunKind::kRestore, .count = 3, .total = 40},
       "Copy File 3 of 40"},
      {{.kind = Kind::kAtFile, .run = RunKind::kCompare, .count = 3, .total = 40},
       "Compare File 3 of 40,"},
      {{.kind = Kind::kAtFile, .run = RunKind::kClean, .count = 3, .total = 40},
       "Examine file 3 of 40."},
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 3, .total = 40},
       "Backup finished 3 files copied"},
      {{.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 3, .total = 40},
       "Restore finished 3 Files write back"},
      {{.kind = Kind::kFinished, .run = RunKind::kClean, .count = 3, .total = 40},
       "Cleaning finished 3 of 40 files deleted"},
      {{.kind = Kind::kNothingCompared, .run = RunKind::kCompare},
       "Nothing compared: the target folder is missing"},
      // "0 Files gave Errors" would read as errors found where the backup is sound.
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0},
       "Compare finished, no differences found"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .tally = Errors(1)},
       "Compare finished, no differences found, 1 errors (see the messages)"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 3}, "3 Files gave Errors"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 3, .tally = Errors(2)},
       "3 Files gave Errors, 2 errors (see the messages)"},
      {{.kind = Kind::kFinished,
        .run = RunKind::kCompare,
        .count = 0,
        .tally = {.errors = 1, .from_drive = DriveReads{.copies = 3, .bytes = 100005}}},
       "Compare finished, no differences found, 1 errors (see the messages); 3 copies (100005 "
       "Bytes) read from the drive"},
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 0, .tally = Errors(3, 2)},
       "Backup finished 0 files copied, 3 errors (see the messages), 2 names cannot be stored "
       "on this target"},
  };
  for (const auto& c : cases) {
    // The rows have no name of their own, so the expected text identifies the failing one.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CaptionText(c.caption), c.text);
  }
}

}  // namespace
}  // namespace korvisto
