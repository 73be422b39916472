// The compare run: reports every source file whose copy in the backup differs, changing nothing.
#pragma once

#include <cstdint>

#include "core/runs/engine.h"
#include "core/runs/run_target.h"

namespace korvisto {

// The per-file step for entry `index` (FileName the source, Destname its copy below the base of
// `target`). The copy is looked at without following links, level by level: a missing copy is
// no difference; a link in its place is reported (kLinkPassedOver) and counts as a difference.
// Otherwise at most one line, the first that applies: a length line, a date line (the two times
// compared as moments, the source's as the target's file system would store it, as a backup
// decides), or, with HashCheck on, a hash line. A copy or source that cannot be looked at or
// read gives the "Could not Create Hash on:" line with the reason. A link entry
// (Dateirec::Link) is compared by its text: a copy that is no link, or a link of another text, is
// kDifferentLink. Each line adds 1 to ResultCount. Returns true only for a content difference.
// A copy whose content was checked from the drive (CopiesFrom kDrive; ContentCheckReads of its
// length) adds 1 to DriveCopies and its length to DriveBytes.
bool CompareEntry(Engine& engine, int32_t index, RunTarget& target);

// The compare run on the copies below TargetBase: clears ResultCount, then RunCatalogue
// (engine.h) with CompareEntry, pausing after a content difference; a run that reaches the end
// also reports kCompareSummary ("%d Files gave Errors"). With CopiesFrom kDrive, a verify of
// what the drive holds, it first writes what the target's file system has not written yet to
// the drive (SyncFileSystemOf; a failure is reported as kError naming TargetBase, and the run
// goes on, as each copy read from the drive is written there first where it has to be), and a
// run that reaches the end reports kDriveSummary with DriveCopies and DriveBytes last. Returns
// whether it reached the end.
bool RunCompare(Engine& engine, int32_t pause_ms);

// Timer1's handler during a compare run: "Compare File N of M," at the entry the log has come
// to (ShownIndex), the compare's FinishCaption once all are gone through.
void CompareProgress(Engine& engine);

}  // namespace korvisto
