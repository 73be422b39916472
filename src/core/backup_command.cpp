/*
 * Runs a backup from the first checks to the closing of the window. BackupCommand makes its
 * refusals before it touches any state, then lets the scan fill the engine's catalogue and
 * RunBackup work through it, while the host's timer shows the progress.
 */
#include "core/backup_command.h"

#include "core/backup_run.h"
#include "core/ini_document.h"
#include "core/job_scan.h"
#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_primitives.h"

namespace korvisto {
namespace {

// Shows the busy state for as long as it lives, also when a step throws.
class BusyScope {
 public:
  // The host must outlive the scope, which keeps only a reference.
  explicit BusyScope(Host& host) : host_(host) { host_.SetBusy(true); }
  ~BusyScope() { host_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Host& host_;
};

}  // namespace

CommandOutcome BackupCommand(Engine& engine, JobList& jobs, const std::string& config_file_name) {
  Host& host = engine.host();
  const std::string target = jobs.Zielverzeichnis;
  if (Trim(target).empty()) {
    host.ShowError(kNoTargetFolderText);
    return CommandOutcome::kRefused;
  }
  if (!DriveAvailable(target) && !host.ConfirmMissingDrive(target)) {
    return CommandOutcome::kRefused;
  }
  // A flag still set from an earlier run would be taken for an abort of this one.
  engine.AbortRun = false;
  {
    BusyScope busy(host);
    host.SetCaption("Search for File to Backup");
    host.StopTimer();
    // Returning here ends the busy state too, but leaves the date unwritten and the timer unarmed.
    if (!ScanJobRows(engine, jobs, ExcludedRows::kSkip)) return CommandOutcome::kAborted;
    host.StartTimer(1000, [&engine] { CopyProgress(engine, CopyRun::kBackup); });
    RunBackup(engine, engine.settings().Sekunden);
    WriteBackupDate(config_file_name);
  }
  const CommandOutcome outcome =
      engine.AbortRun ? CommandOutcome::kAborted : CommandOutcome::kCompleted;
  // Outside the block above, so the busy state has ended before the window is asked to close.
  if (engine.settings().Closeafterbackup) host.CloseMainWindow();
  return outcome;
}

void WriteBackupDate(const std::string& file) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteDate("Backup", "Datum", Now());
  ini.UpdateFile();
}

std::string MissingDriveQuestion(const std::string& folder) {
  return "Drive " + folder +
         " is not connected.\rConnect and Press Ok to Continue or Abort to Stop";
}

}  // namespace korvisto
