// The scans that fill the catalogue from the job list: one job row into the backup, and the
// rows of the Backup and Compare commands.
#pragma once

#include <string>

#include "core/config/job_list.h"
#include "core/runs/engine.h"
#include "core/scan/dir_scan.h"

namespace korvisto {

// The entry callback of backup scans: leaves out files whose folder begins with one of
// ExcludedFolders (a plain, case-sensitive text prefix); passes over, with a kReservedName
// report, a file with a temporary copy's name (IsCopyTempName), which the backup could not tell
// from its own leftovers; else appends the file with its place below TargetBase. Returns
// !AbortRun as it was on entry.
bool AddBackupEntry(Engine& engine, const std::string& path, const SearchRec& rec);

// Scans one job row for a backup: logs the search line, sets FilePause and TargetBase, then
// for each mask of `masks` walks `folder` (links followed, but for those kept as links where
// BackupTraits say that the target holds symbolic links, the target folder passed over, each
// file's copy looked at as well, so that its entry keeps ScanFacts, and, where BackupTraits say
// that the target does not tell case apart, one name of those that differ only in case; see
// WalkRules), shows and logs the running count, and lets the host process messages. What the walks
// report (a folder not found or unreadable, the target passed over, a name not stored) is logged
// once per row, however many masks meet it. An empty `folder` scans nothing.
void CollectBackupFiles(Engine& engine, const std::string& folder, const std::string& target,
                        const std::string& masks);

enum class ExcludedRows {
  kSkip,  // the Backup command: rows flagged "Yes" (trimmed) are not scanned
  kScan,  // the Compare command: they are scanned, and their files fall to the exclusions
};

enum class ScanOutcome {
  kComplete,        // every job row was scanned
  kFoldersMissing,  // the scan went through, but a folder could not be scanned
  kAborted,         // AbortRun stopped the scan after a row
};

// Tidies the job list, resets the catalogue and rebuilds the exclusions, then scans each job
// row whose folder and mask cells are not blank (trimmed), with its masks as they stand and
// its folder as JobFolderPath gives it (home: HomeFolder()), into jobs.Zielverzeichnis. A
// folder that is no absolute path is reported (kFolderRefused) and not scanned; it, and any
// folder that a walk did not find or could not read, makes the outcome kFoldersMissing; a name
// that the target cannot store (kNameNotStored, which every scan leaves out) does not. After
// each row
// the count is shown (FileCount + " Files found") and messages are processed; when AbortRun is
// then set, the scan stops there.
ScanOutcome ScanJobRows(Engine& engine, JobList& jobs, ExcludedRows excluded_rows);

}  // namespace korvisto
