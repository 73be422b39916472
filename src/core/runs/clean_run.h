// The clean run: deletes from the backup every file whose source place holds no file, and the
// leftovers of copies that were cut off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/job_list.h"
#include "core/runs/engine.h"
#include "core/runs/run_target.h"

namespace korvisto {

// Why `root` cannot be the root folder of a clean: blank, not an absolute path, or no existing
// folder. A root that does not hold the sources would make every backup file look orphaned.
// nullopt when it is fine.
std::optional<std::string> CleanRootProblem(const std::string& root);

// Keeps the backup of every job row whose source folder looks gone: for each job row with a
// folder (JobFolderPath; excluded rows and refused folders aside) whose folder below `root`
// (BelowRoot) is missing, cannot be read, or holds no file at all (an unmounted disk leaves an
// empty mount point), reports kCleanGuarded and removes from the catalogue every entry below the
// row's place in the backup (MapToBackupPath of the folder into `backup`, with IgnorePrefix), so
// the run deletes nothing there. `home` stands for "~/".
void GuardMissingSources(Engine& engine, const JobList& jobs, const std::string& backup,
                         const std::string& root, const std::string& home);

// Whether the clean deletes the backup file of `entry` whatever its source place holds: a file
// with a temporary copy's name (IsCopyTempName) is what an interrupted copy left.
bool IsCopyLeftover(const Dateirec& entry);

// The per-file step for entry `index` (FileName the backup file below the backup folder of
// `target`, Destname its source place): when it is a copy's leftover, or no file is at the source
// place (links followed; for the copy of a link, Dateirec::Link, no entry at all, the link
// itself looked at), the backup file is deleted in its folder, opened without following
// links (a link itself, never what it points to), and "Deleted: <file>" logged; a deletion that
// fails logs "Error at: <file> (reason)". A source place that cannot be looked at
// (FileState::kUnknown) keeps the backup file and logs "Error at: <file> (reason)". Folders are
// never deleted. Returns whether the backup file was to be deleted.
bool CleanEntry(Engine& engine, int32_t index, RunTarget& target);

// The catalogue indices, in order, of the backup files that CleanEntry would delete now.
std::vector<int32_t> FilesToClean(const Engine& engine);

// What a clean's preview reports besides FilesToClean: the "Error at:" line of each backup file
// whose source place cannot be looked at now, as CleanEntry would report it (and keep the file).
void ReportUncheckedSources(Engine& engine);

// The clean run over the backup folder SourceBase: clears ResultCount, then RunCatalogue
// (engine.h) with CleanEntry, pausing after each file to be deleted.
// Keeps versions as the settings say (VersionKeepingOf, the run started now) and ends as a backup
// does, before its finish line (RunTarget::Conclude: the modes of the folders it made, then the
// written data on disk; a clean does not prune). Returns whether it reached the end with
// everything on disk.
bool RunClean(Engine& engine, int32_t pause_ms);

// Timer1's handler during a clean run.
void CleanProgress(Engine& engine);

}  // namespace korvisto
