// The copy run of a backup: the per-file decision, the loop over the catalogue, and the progress
// display that copy runs share.
#pragma once

#include <cstdint>

#include "core/engine.h"

namespace korvisto {

// The per-file step for catalogue entry `index` (FileName the source, Destname its copy):
// - a missing copy (no file there, links followed) is made, with its folders; no digest;
// - an existing copy is made again when its length differs from Filelen, or, with equal
//   lengths, when it is older than Filedate or the source cannot be looked at;
// - then, with HashCheck on, once more when SameContent(source, copy) is false.
// A successful copy adds 1 to ResultCount and logs "source → copy". A copy that fails, or any
// other failure, logs "Error at: source → copy" once and ends the step. Returns whether a copy
// was tried.
bool BackupEntry(Engine& engine, int32_t index);

// Whether BackupEntry would copy entry `index`: the same tests, without copying. Throws what
// SameContent throws.
bool NeedsBackup(const Engine& engine, int32_t index);

// The backup run: RunCatalogue (engine.h) with BackupEntry, pausing after each tried copy.
// Returns whether it reached the end.
bool RunBackup(Engine& engine, int32_t pause_ms);

enum class CopyRun { kBackup, kRestore };

// Timer1's handler during a copy run: shows "Copy File <FileIndex> of <FileCount>"; once the run
// is through, stops the timer and shows the finish text of the command `run`.
void CopyProgress(Engine& engine, CopyRun run);

}  // namespace korvisto
