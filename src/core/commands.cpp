/*
 * Runs the user's commands from the first check to the final caption. A command checks the target
 * folder, gets its choices from a dialog where it has one, fills the engine's file list, starts a
 * timer that shows progress and then runs over the list. The scan has to come before the run,
 * which works on the entries it leaves. Refusals return before the list is touched.
 */
#include "core/commands.h"

#include "core/backup_date.h"
#include "core/backup_run.h"
#include "core/clean_run.h"
#include "core/compare_run.h"
#include "core/job_scan.h"
#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_primitives.h"
#include "core/restore_run.h"
#include "core/restore_scan.h"

namespace korvisto {
namespace {

// Shows the busy state for as long as it lives, also when a step throws.
class BusyScope {
 public:
  explicit BusyScope(Host& host) : host_(host) { host_.SetBusy(true); }
  ~BusyScope() { host_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Host& host_;
};

// The first step of every command: a blank target folder is refused, a missing one asked about.
bool TargetFolderReady(Host& host, const std::string& target) {
  if (Trim(target).empty()) {
    host.ShowError(kNoTargetFolderText);
    return false;
  }
  // The user is asked only when the drive is not available; declining makes the command return
  // kRefused.
  return DriveAvailable(target) || host.ConfirmMissingDrive(target);
}

CommandOutcome Outcome(const Engine& engine) {
  return engine.AbortRun ? CommandOutcome::kAborted : CommandOutcome::kCompleted;
}

// The steps that Restore and Selective restore share after their dialog.
template <typename Scan>
CommandOutcome Restore(Engine& engine, int32_t mode, const Scan& scan) {
  // The scan runs after the reset and before the timer starts, so progress captions count this
  // command's files. The timer is stopped before the last caption is set, or a late tick of
  // CopyProgress could overwrite it.
  Host& host = engine.host();
  BusyScope busy(host);
  host.SetCaption("Search for Files for Restore");
  engine.ResetFileList();
  scan();
  host.StartTimer(1000, [&engine] { CopyProgress(engine, CopyRun::kRestore); });
  RunRestore(engine, mode, engine.settings().Sekunden);
  host.StopTimer();
  host.SetCaption("Restore finished " + std::to_string(engine.ResultCount) + " Files write back");
  return Outcome(engine);
}

}  // namespace

std::string MissingDriveQuestion(const std::string& folder) {
  return "Drive " + folder +
         " is not connected.\rConnect and Press Ok to Continue or Abort to Stop";
}

CommandOutcome BackupCommand(Engine& engine, JobList& jobs, const std::string& config_file_name) {
  Host& host = engine.host();
  if (!TargetFolderReady(host, jobs.Zielverzeichnis)) return CommandOutcome::kRefused;
  engine.AbortRun = false;
  {
    // This block ends the busy state before the main window may be closed below.
    BusyScope busy(host);
    host.SetCaption("Search for File to Backup");
    host.StopTimer();
    // A scan that is broken off leaves here, so the stored backup date stays as it was and the
    // window stays open.
    if (!ScanJobRows(engine, jobs, ExcludedRows::kSkip)) return CommandOutcome::kAborted;
    host.StartTimer(1000, [&engine] { CopyProgress(engine, CopyRun::kBackup); });
    RunBackup(engine, engine.settings().Sekunden);
    WriteBackupDate(config_file_name, Now());
  }
  // The outcome is read from the engine before the host is told to close the window.
  const CommandOutcome outcome = Outcome(engine);
  if (engine.settings().Closeafterbackup) host.CloseMainWindow();
  return outcome;
}

CommandOutcome RestoreCommand(Engine& engine, const JobList& jobs,
                              const std::function<std::optional<RestoreChoice>()>& choose) {
  if (!TargetFolderReady(engine.host(), jobs.Zielverzeichnis)) return CommandOutcome::kRefused;
  engine.AbortRun = false;
  const std::optional<RestoreChoice> choice = choose();
  // A dialog left without a choice ends the command before the file list is reset.
  if (!choice) return CommandOutcome::kRefused;
  return Restore(engine, choice->mode,
                 [&] { CollectRestoreFiles(engine, jobs.Zielverzeichnis, Trim(choice->root)); });
}

CommandOutcome SelectiveRestoreCommand(
    Engine& engine, const JobList& jobs,
    const std::function<std::optional<SelectiveRestoreChoice>()>& choose) {
  if (!TargetFolderReady(engine.host(), jobs.Zielverzeichnis)) return CommandOutcome::kRefused;
  engine.AbortRun = false;
  const std::optional<SelectiveRestoreChoice> choice = choose();
  if (!choice) return CommandOutcome::kRefused;
  // The lambda refers to the local choice, which is sound because Restore calls it before
  // returning.
  return Restore(engine, choice->mode, [&] {
    CollectFolderRestoreFiles(engine, jobs.Zielverzeichnis, choice->folder, choice->root);
  });
}

CommandOutcome CompareCommand(Engine& engine, JobList& jobs) {
  Host& host = engine.host();
  if (!TargetFolderReady(host, jobs.Zielverzeichnis)) return CommandOutcome::kRefused;
  host.SetCaption("Search for Files for Compare");
  engine.AbortRun = false;
  host.StopTimer();
  BusyScope busy(host);
  // Unlike a backup, which passes kSkip, the comparison has the excluded rows scanned too.
  if (!ScanJobRows(engine, jobs, ExcludedRows::kScan)) return CommandOutcome::kAborted;
  host.StartTimer(1000, [&engine] { CompareProgress(engine); });
  RunCompare(engine, engine.settings().Sekunden);
  host.SetCaption(std::to_string(engine.ResultCount) + " Files gave Errors");
  return Outcome(engine);
}

CommandOutcome CleanCommand(Engine& engine, JobList& jobs,
                            const std::function<std::optional<std::string>()>& choose) {
  Host& host = engine.host();
  if (!TargetFolderReady(host, jobs.Zielverzeichnis)) return CommandOutcome::kRefused;
  const std::optional<std::string> root = choose();
  if (!root) return CommandOutcome::kRefused;
  // The root is checked before the list is built, since a wrong one would make existing sources
  // look missing. A blank root shows "No root folder is given for the source files. Nothing was
  // deleted."
  if (const std::optional<std::string> problem = CleanRootProblem(*root)) {
    host.ShowError(*problem + " Nothing was deleted.");
    return CommandOutcome::kRefused;
  }
  host.SetCaption("Search for Files for Clean/Delete");
  host.StopTimer();
  TidyJobList(jobs);
  // The list is emptied before it is filled, so no entry of an earlier command, such as a backup's
  // with source and copy the other way round, reaches the deletion.
  engine.ResetFileList();
  CollectRestoreFiles(engine, jobs.Zielverzeichnis, *root);
  host.SetCaption(std::to_string(engine.FileCount) + " Files found");
  // Lets the host handle its messages, so the number found can appear before the run begins.
  host.ProcessMessages();
  host.StartTimer(1000, [&engine] { CleanProgress(engine); });
  RunClean(engine, engine.settings().Sekunden);
  return Outcome(engine);
}

}  // namespace korvisto
