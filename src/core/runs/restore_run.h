// The restore run: copies files of the backup back to their places, in one of five modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/runs/engine.h"
#include "core/runs/run_target.h"

namespace korvisto {

// What happens to a place that holds a file already; a missing file is restored in every mode.
enum RestoreMode : int32_t {
  kOnlyMissing = 0,          // left alone (also for any value outside 1 to 4)
  kMissingAndOlder = 1,      // overwritten when older than the backup file (DecideRestore)
  kMissingAndChanged = 2,    // overwritten when its content differs (DecideRestore)
  kMissingOlderChanged = 3,  // overwritten when its content differs, else when it is older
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

// What RestoreEntry does with `entry` in `mode`, without writing anything: kNew for a missing
// place (no file there, links followed) in every mode; for an existing file, as `mode` combines
// them, the test whether it is older (its modification time earlier than the backup file's,
// compared as moments; equal times do not copy; a missing backup file is tried) and the test
// whether it changed (with HashCheck on, contents that differ; otherwise nothing is copied and
// the entry counts as acted upon when the two lengths are equal). Fails where the place or the
// backup file cannot be looked at (a folder on the way that may not be searched), and as
// SameContent fails.
Result<RestoreDecision> DecideRestore(const Engine& engine, const Dateirec& entry, int32_t mode);

// The per-file step for entry `index` (FileName in the backup, Destname its place below the root
// folder of `target`), as DecideRestore says: a missing place gets the file with its folders,
// never replacing what appears meanwhile (kCopied); an existing file is overwritten (kReplaced).
// Each successful copy adds 1 to ResultCount. A copy that fails, or any other failure, reports
// kError with its reason once. Returns whether the entry was acted upon.
bool RestoreEntry(Engine& engine, int32_t index, int32_t mode, RunTarget& target);

// The restore run below the root folder `root`: RunCatalogue (engine.h) with RestoreEntry,
// pausing after each entry acted upon, concluded by RunTarget::Conclude before the finish line.
// Returns whether it reached the end with everything on disk.
bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms, const std::string& root);

// DecideRestore of every entry, in catalogue order, for a restore that is shown before it runs
// (LookAtCatalogue: messages processed, AbortRun stops it). An entry that cannot be decided (a
// place that cannot be looked at, a file the content check cannot read) is reported as
// RestoreEntry reports it and left alone.
// nullopt when AbortRun stopped it.
using RestorePlan = std::vector<RestoreDecision>;
std::optional<RestorePlan> PlanRestore(Engine& engine, int32_t mode);

// RunRestore carrying out `plan` (PlanRestore of the same catalogue): no entry is decided again,
// so no file is read twice for the content check.
bool RunPlannedRestore(Engine& engine, const RestorePlan& plan, int32_t pause_ms,
                       const std::string& root);

}  // namespace korvisto
