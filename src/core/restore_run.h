// The restore run: copies files of the backup back to their places, in one of five modes.
#pragma once

#include <cstdint>

#include "core/engine.h"

namespace korvisto {

// What happens to a place that holds a file already; a missing file is restored in every mode.
enum RestoreMode : int32_t {
  kOnlyMissing = 0,          // left alone (also for any value outside 1 to 4)
  kMissingAndOlder = 1,      // RestoreIfOlder
  kMissingAndChanged = 2,    // RestoreIfChanged
  kMissingOlderChanged = 3,  // RestoreIfChanged, then RestoreIfOlder when it reports false
  kOverwriteAll = 4,         // overwritten
};

enum class RestoreAction {
  kNone,     // the place is left as it is
  kNew,      // the place holds no file: the backup file is copied there
  kReplace,  // the file at the place is overwritten
};

struct RestoreDecision {
  RestoreAction action = RestoreAction::kNone;
  bool acted = false;  // whether the run pauses after the entry
};

// Restores the entry at the place if that place holds a file older than the backup file's time
// from the scan (equal times do not copy). Returns whether it tried.
bool RestoreIfOlder(Engine& engine, const Dateirec& entry);

// With HashCheck on and contents that differ, restores the entry and returns true; otherwise
// copies nothing and returns whether the two lengths are equal.
bool RestoreIfChanged(Engine& engine, const Dateirec& entry);

// What RestoreEntry does with `entry` in `mode`, without writing anything: kNew for a missing
// place (no file there, links followed) in every mode; for an existing file, the tests of
// RestoreIfOlder and RestoreIfChanged as `mode` combines them. Throws what SameContent throws.
RestoreDecision DecideRestore(const Engine& engine, const Dateirec& entry, int32_t mode);

// The per-file step for entry `index` (FileName in the backup, Destname its place), as
// DecideRestore says: a missing place gets the file with its folders, never replacing what
// appears meanwhile (kCopied); an existing file is overwritten (kReplaced). Each successful copy
// adds 1 to ResultCount. A copy that fails, or any other failure, reports kError once. Returns
// whether the entry was acted upon.
bool RestoreEntry(Engine& engine, int32_t index, int32_t mode);

// The restore run: RunCatalogue (engine.h) with RestoreEntry, pausing after each entry acted
// upon. Returns whether it reached the end.
bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms);

}  // namespace korvisto
