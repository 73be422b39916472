// The clean run: deletes from the backup every file whose source place holds no file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/engine.h"

namespace korvisto {

// Why `root` cannot be the root folder of a clean: blank, not an absolute path, or no existing
// folder. A root that does not hold the sources would make every backup file look orphaned.
// nullopt when it is fine.
std::optional<std::string> CleanRootProblem(const std::string& root);

// The per-file step for entry `index` (FileName the backup file, Destname its source place):
// when no file is at the source place (links followed), the backup file is deleted (a link
// itself, never what it points to) and "Deleted: <file>" logged; a deletion that fails logs
// "Error at: <file>". A source place that cannot be looked at (FileState::kUnknown) keeps the
// backup file and logs "Error at: <file>". Folders are never deleted. Returns whether the
// source place was missing.
bool CleanEntry(Engine& engine, int32_t index);

// Logs the start line, clears ResultCount, takes every entry with CleanEntry (sleeping
// `pause_ms` after each missing source), lets the host process messages after every 100th
// entry, stops at once when AbortRun is set; only a run that reaches the end logs its finish
// line.
void RunClean(Engine& engine, int32_t pause_ms);

// Timer1's handler during a clean run.
void CleanProgress(Engine& engine);

}  // namespace korvisto
