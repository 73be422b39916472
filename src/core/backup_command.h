// The Backup command: from the drive check to the optional close, over the engine, the job list
// and the host.
#pragma once

#include <string>

#include "core/engine.h"
#include "core/job_list.h"

namespace korvisto {

enum class CommandOutcome {
  kRefused,    // nothing was done: no target folder, or the user chose Abort
  kAborted,    // AbortRun stopped the scan or the run
  kCompleted,  // the run reached the end of the catalogue
};

// The text with which a command refuses an empty target folder.
inline constexpr const char* kNoTargetFolderText =
    "No target folder is set. Choose the folder that the backup is kept in.";

// Runs the Backup command:
//  1. refuses a blank target folder (host.ShowError) before anything else;
//  2. asks the host when the target folder is missing (Abort ends the command);
//  3. clears AbortRun, shows the busy state and "Search for File to Backup", stops the timer;
//  4. ScanJobRows; when it was aborted, the command ends there;
//  5. arms the timer with CopyProgress every 1000 ms and runs RunBackup with the settings' pause;
//  6. writes today's date as [Backup] Datum into `config_file_name` (also after an abort in the
//     run; FileError propagates);
//  7. ends the busy state, and closes the main window when the settings say so.
CommandOutcome BackupCommand(Engine& engine, JobList& jobs, const std::string& config_file_name);

// Writes today's date as [Backup] Datum into the configuration file `file`. Throws FileError.
void WriteBackupDate(const std::string& file);

// Builds "Drive %s is not connected.\rConnect and Press Ok to Continue or Abort to Stop".
std::string MissingDriveQuestion(const std::string& folder);

}  // namespace korvisto
