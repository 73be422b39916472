/*
 * Fills the engine's catalogue from the job rows, after the list is tidied and the exclusions are
 * rebuilt from it.
 */
#include "core/backup_scan.h"

#include "core/path_utils.h"

namespace korvisto {

bool ScanForBackup(Engine& engine, JobList& jobs) {
  TidyJobList(jobs);
  engine.ResetFileList();
  BuildExcludedFolders(jobs, engine.ExcludedFolders);
  // Starts at 1: row 0 is not scanned.
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const std::string& folder = jobs.Cell(kFolderColumn, row);
    const std::string& masks = jobs.Cell(kFilterColumn, row);
    if (Trim(folder).empty() || Trim(masks).empty() ||
        Trim(jobs.Cell(kExcludeColumn, row)) == "Yes") {
      continue;
    }
    engine.CollectBackupFiles(folder, jobs.Zielverzeichnis, masks);
    engine.host().SetCaption(std::to_string(engine.FileCount) + " Files found");
    engine.host().ProcessMessages();
    // Tested after ProcessMessages, so an abort raised there stops the scan before the next row.
    if (engine.AbortRun) return false;
  }
  return true;
}

}  // namespace korvisto
