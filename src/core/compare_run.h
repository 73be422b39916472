// The compare run: reports every source file whose copy in the backup differs, changing nothing.
#pragma once

#include <cstdint>

#include "core/engine.h"

namespace korvisto {

// The per-file step for entry `index` (FileName the source, Destname its copy). A missing copy
// is no difference. Otherwise at most one line, the first that applies: a length line, a date
// line (times compared exactly), or, with HashCheck on, a hash line; a failure gives the
// "Could not Create Hash on:" line. Each line adds 1 to ResultCount. Returns true only for a
// content difference.
bool CompareEntry(Engine& engine, int32_t index);

// The compare run: clears ResultCount, then RunCatalogue (engine.h) with CompareEntry, pausing
// after a content difference; a run that reaches the end also reports kCompareSummary ("%d
// Files gave Errors"). Returns whether it reached the end.
bool RunCompare(Engine& engine, int32_t pause_ms);

// Timer1's handler during a compare run.
void CompareProgress(Engine& engine);

}  // namespace korvisto
