// What a command shows in the main window's status line, as data: the window words it in the
// user's language, CaptionText in the program's own words (what the command line shows).
#pragma once

#include <cstdint>
#include <string>

#include "core/scan/run_event.h"

namespace korvisto {

struct Caption {
  enum class Kind {
    kSearching,        // the command of `run` begins to scan for the files of its run
    kMaskScanned,      // a scan went through one mask of a job row: count = the files found
    kFilesFound,       // a scan went through a job row, or through the backup: count
    kAtFile,           // the run of `run` is at entry count of total
    kFinished,         // the run of `run` went through its total entries: count = ResultCount
    kNothingCompared,  // a compare found no target folder to compare with
  };
  Kind kind = Kind::kSearching;
  RunKind run = RunKind::kBackup;
  int32_t count = 0;
  int32_t total = 0;
  RunTally tally{};  // what a finished run did (kFinished)
};

// The caption in the program's own words:
// - kSearching: "Search for File to Backup", "Search for Files for Restore", "Search for Files
//   for Compare", "Search for Files for Clean/Delete";
// - kMaskScanned: "%d files found."; kFilesFound: "%d Files found";
// - kAtFile: "Copy File %d of %d" (backup, restore), "Compare File %d of %d," (with its comma),
//   "Examine file %d of %d." (clean);
// - kFinished: "Backup finished %d files copied", "Restore finished %d Files write back",
//   "Cleaning finished %d of %d files deleted", for a compare CompareSummaryText(count), or
//   "Compare finished, no differences found" when it found none; each followed by
//   ErrorsNote(tally), and for a compare that read the copies from the drive by "; " and
//   DriveSummaryText of what it read there;
// - kNothingCompared: "Nothing compared: the target folder is missing".
std::string CaptionText(const Caption& caption);

// What a finish caption adds when steps failed: "" without errors, else ", " + the count +
// " errors (see the messages)", then, when some of them are names not stored, ", " +
// NotStoredText(tally.not_stored).
std::string ErrorsNote(const RunTally& tally);

}  // namespace korvisto
