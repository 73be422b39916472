// The scan phase of the Backup command: tidy the job list, reset the catalogue, rebuild the
// exclusions, then scan each job row that has a folder and masks and is not excluded.
#pragma once

#include "core/engine.h"
#include "core/job_list.h"

namespace korvisto {

// Rows whose folder or mask cell is blank (trimmed), or whose exclude cell is "Yes" (trimmed),
// are skipped; the others are scanned with their cells as they stand, into jobs.Zielverzeichnis.
// After each row the count is shown (FileCount + " Files found") and messages are processed.
// Returns false when AbortRun was found set after a row: the scan then stopped there.
bool ScanForBackup(Engine& engine, JobList& jobs);

}  // namespace korvisto
