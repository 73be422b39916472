#include "core/runs/commands.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/base/path_utils.h"
#include "core/config/backup_date.h"
#include "core/config/file_error.h"
#include "core/config/known_target.h"
#include "core/config/version_keeping.h"
#include "core/platform/clock.h"
#include "core/platform/descriptor.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/mount_points.h"
#include "core/platform/processors.h"
#include "core/platform/user_folders.h"
#include "core/runs/backup_run.h"
#include "core/runs/clean_run.h"
#include "core/runs/compare_run.h"
#include "core/runs/folder_presence.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_run.h"
#include "core/runs/restore_scan.h"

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

// Whether the run's folder `folder` may be used: a folder on a drive that is not mounted is
// asked about until the drive is there or the user gives up, a new one asked whether to create
// it. Returns why the command cannot go on, or nullopt when it can.
std::optional<CommandOutcome> FolderPresenceProblem(const Engine& engine, const std::string& folder,
                                                    HeldFolder which) {
  Host& host = engine.host();
  FolderPresence presence = JudgeFolder(folder, LoadDriveFacts(engine.BackupDateFile));
  if (presence == FolderPresence::kDriveNotMounted) {
    if (!host.ConfirmMissingDrive(folder)) return CommandOutcome::kTargetMissing;
    presence = JudgeFolder(folder, LoadDriveFacts(engine.BackupDateFile));
    if (presence == FolderPresence::kDriveNotMounted) {
      host.ShowError(DriveNotMountedText(folder));
      return CommandOutcome::kTargetMissing;
    }
  }
  if (presence == FolderPresence::kNew && !host.ConfirmNewFolder(folder, which)) {
    return CommandOutcome::kTargetMissing;
  }
  return std::nullopt;
}

// The first step of every command: a blank target folder is refused, a missing one asked about
// (FolderPresenceProblem). Returns why the command cannot go on, or nullopt when it can.
std::optional<CommandOutcome> TargetFolderProblem(const Engine& engine, const JobList& jobs) {
  if (TargetFolderBlank(jobs)) {
    engine.host().ShowError(kNoTargetFolderText);
    return CommandOutcome::kRefused;
  }
  return FolderPresenceProblem(engine, jobs.Zielverzeichnis, HeldFolder::kTarget);
}

// A versions folder that the backup or the scans of the backup would take for their own files
// is refused before anything is scanned. Returns whether the command can go on.
bool VersionsFolderAccepted(const Engine& engine, const JobList& jobs) {
  const std::optional<std::string> problem =
      VersionsFolderProblem(engine.settings().Versionen, jobs, HomeFolder());
  if (!problem) return true;
  engine.host().ShowError(*problem + " Choose another versions folder in the settings.");
  return false;
}

// A versions folder that is missing is judged as a missing target folder is: one on a drive that
// is not mounted is never made on the disk beneath. Returns why the command cannot go on, or
// nullopt when it can.
std::optional<CommandOutcome> VersionsFolderMissing(const Engine& engine) {
  const std::string folder = VersionsFolderPath(engine.settings().Versionen, HomeFolder());
  if (folder.empty()) return std::nullopt;
  return FolderPresenceProblem(engine, folder, HeldFolder::kVersions);
}

// The folders a run writes into, the target folder and the versions folder, are probed once they
// are locked, before the scan (ProbeWritable): one that cannot be written is said once, not once
// per file.
// Returns kNotWritable after saying why, or nullopt when both can be written.
std::optional<CommandOutcome> UnwritableFolder(const Engine& engine, const std::string& target) {
  const std::string versions = VersionsFolderPath(engine.settings().Versionen, HomeFolder());
  for (const auto& [folder, which] :
       {std::pair{target, HeldFolder::kTarget}, std::pair{versions, HeldFolder::kVersions}}) {
    if (folder.empty()) continue;
    if (const Status probe = ProbeWritable(folder); !probe.ok()) {
      engine.host().ShowError(NotWritableText(folder, which, ReasonText(probe.failure())));
      return CommandOutcome::kNotWritable;
    }
  }
  return std::nullopt;
}

// The file systems that hold the target folder `target` and the versions folder now, to be
// recorded with the date of the backup.
BackupDrives DrivesOf(const Engine& engine, const std::string& target) {
  const std::string versions = VersionsFolderPath(engine.settings().Versionen, HomeFolder());
  return {FileSystemOf(target), versions.empty() ? std::nullopt : FileSystemOf(versions)};
}

// A command stopped during its scan says so as a run stopped during its loop does.
CommandOutcome StoppedInScan(Engine& engine, RunKind run) {
  engine.Report({.kind = RunEventKind::kRunStopped, .run = run, .count = engine.ResultCount});
  return CommandOutcome::kAborted;
}

// A restore's root that RestoreRootProblem refuses is refused with its text (host.ShowError).
// Returns whether the root can be used.
bool RestoreRootAccepted(const Engine& engine, const std::string& root) {
  const std::optional<std::string> problem = RestoreRootProblem(root);
  if (problem) engine.host().ShowError(*problem);
  return !problem;
}

// What the last backup into `target` learned of it (known_target.h); nothing when it went
// elsewhere or cannot be read.
TargetTraits KnownTraits(const std::string& config_file_name, const std::string& target) {
  try {
    const std::optional<KnownTarget> known = ReadKnownTarget(config_file_name);
    if (known && known->folder == target) return known->traits;
  } catch (const FileError&) {
    // The backup that cannot read its configuration says so when it writes the date.
  }
  return {};
}

// A restore of a past state holds the versions folder too, so that no backup into another target
// that shares it prunes the run folders that it reads from.
template <typename Choice>
RunFolders FoldersOf(const Choice& choice) {
  return choice.as_of ? RunFolders::kTargetAndVersions : RunFolders::kTarget;
}

CommandOutcome Outcome(const Engine& engine) {
  return engine.AbortRun ? CommandOutcome::kAborted : CommandOutcome::kCompleted;
}

// The scan of a restore of the state at `moment` of `source` ("" for the whole backup) onto
// `root` (CollectPastStateFiles). Returns false, said with host.ShowError, when there is none.
bool ScanPastState(Engine& engine, const JobList& jobs, const std::string& source, TDateTime moment,
                   const std::string& root) {
  const std::string refusal =
      CollectPastStateFiles(engine, jobs.Zielverzeichnis, source, moment, root);
  if (!refusal.empty()) engine.host().ShowError(refusal + " Nothing was restored.");
  return refusal.empty();
}

// The steps that Restore and Selective restore share after their dialog, below the root folder
// `root`, holding `folders`. A `scan` that returns false refused (and said why): the command
// ends with kRefused.
template <typename Scan>
CommandOutcome Restore(Engine& engine, const JobList& jobs, int32_t mode, const std::string& root,
                       RunFolders folders, const Scan& scan, const ConfirmRestore& confirm) {
  Host& host = engine.host();
  RunLock lock;
  if (const auto problem = TakeRunLock(engine, jobs.Zielverzeichnis, folders, lock)) {
    return *problem;
  }
  ProbeBackupFolder(engine, jobs.Zielverzeichnis, RunKind::kRestore);
  ChooseCopyThreads(engine, jobs, RunKind::kRestore);
  BusyScope busy(host);
  host.SetCaption({.kind = Caption::Kind::kSearching, .run = RunKind::kRestore});
  engine.ResetFileList();
  if (!scan()) return CommandOutcome::kRefused;
  if (engine.AbortRun) return StoppedInScan(engine, RunKind::kRestore);
  // What is shown is decided once: the run carries it out as shown.
  std::optional<RestorePlan> plan;
  if (confirm) {
    plan = PlanRestore(engine, mode);
    if (!plan) return StoppedInScan(engine, RunKind::kRestore);
    std::vector<PlannedRestore> writes;
    for (size_t i = 0; i < plan->size(); ++i) {
      const RestoreAction action = (*plan)[i].action;
      if (action != RestoreAction::kNone) writes.push_back({static_cast<int32_t>(i), action});
    }
    if (!confirm(writes)) return CommandOutcome::kDeclined;
  }
  host.StartTimer(1000, [&engine] { CopyProgress(engine, RunKind::kRestore); });
  const int32_t pause = engine.settings().Sekunden;
  if (plan) {
    RunPlannedRestore(engine, *plan, pause, root);
  } else {
    RunRestore(engine, mode, pause, root);
  }
  host.StopTimer();
  host.SetCaption(FinishCaption(engine, RunKind::kRestore));
  return Outcome(engine);
}

}  // namespace

std::optional<std::string> RestoreRootProblem(const std::string& root) {
  if (StartsWith(Trim(root), "/")) return std::nullopt;
  return "The root folder " + root + " is not an absolute path. Nothing was restored.";
}

std::string NotWritableText(const std::string& folder, HeldFolder which,
                            const std::string& reason) {
  return std::string("The ") + (which == HeldFolder::kTarget ? "target" : "versions") + " folder " +
         folder + " cannot be written: " + reason + ". Nothing was changed.";
}

void ProbeBackupFolder(Engine& engine, const std::string& target, RunKind run) {
  const UniqueFd folder(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  engine.BackupTraits = folder.get() >= 0 ? ProbeTarget(folder.get()) : TargetTraits{};
  engine.BackupNames = StoredTree(IncludeTrailingPathDelimiter(target), engine.BackupTraits.names);
  if (!engine.BackupTraits.probed) return;
  engine.Report({.kind = RunEventKind::kTargetTraits,
                 .run = run,
                 .path = target,
                 .text = DescribeLimits(engine.BackupTraits)});
}

namespace {

// How many threads a run of `jobs` reads and writes on (ChooseCopyThreads), and why.
struct ThreadChoice {
  int threads;
  std::string why;
};

ThreadChoice ChooseThreads(const Engine& engine, const JobList& jobs) {
  // A pause after each file is there to leave the disk to others: files go one at a time.
  if (engine.settings().Sekunden > 0) return {1, "a pause after each file is set"};
  if (engine.settings().Threads > 0) return {engine.settings().Threads, "as the settings say"};
  std::vector<std::string> folders = {jobs.Zielverzeichnis};
  for (int row = 1; row < jobs.RowCount(); ++row) folders.push_back(jobs.Cell(kFolderColumn, row));
  // Reads and writes side by side make a turning disk seek between them.
  if (std::ranges::any_of(folders, OnRotationalDisk)) {
    return {1, "a folder of the run lies on a rotational disk"};
  }
  return {UsableProcessors(), "the processors this process may use"};
}

}  // namespace

void ChooseCopyThreads(Engine& engine, const JobList& jobs, RunKind run) {
  const ThreadChoice choice = ChooseThreads(engine, jobs);
  engine.CopyThreads = choice.threads;
  engine.Report({.kind = RunEventKind::kCopyThreads,
                 .run = run,
                 .text = choice.why,
                 .count = choice.threads});
}

std::string TargetBusyText(const std::string& folder, const std::optional<LockHolder>& holder,
                           HeldFolder which) {
  std::string by;
  if (holder) {
    by = " (process " + std::to_string(holder->pid);
    if (!holder->program.empty()) by += ", " + holder->program + " of " + holder->user;
    by += ")";
  }
  return std::string("Another run is working on the ") +
         (which == HeldFolder::kTarget ? "target" : "versions") + " folder " + folder + by +
         ". Try again when it has finished.";
}

std::optional<CommandOutcome> TakeRunLock(const Engine& engine, const std::string& target,
                                          RunFolders folders, RunLock& lock) {
  std::vector<std::pair<std::string, HeldFolder>> held = {{target, HeldFolder::kTarget}};
  const std::string versions = VersionsFolderPath(engine.settings().Versionen, HomeFolder());
  if (folders == RunFolders::kTargetAndVersions && !versions.empty()) {
    held.emplace_back(versions, HeldFolder::kVersions);
  }
  for (const auto& [folder, which] : held) {
    Result<FolderLock> taken = FolderLock::Take(folder);
    if (taken) {
      lock.push_back(*std::move(taken));
    } else if (IsSystemError(taken.status(), EWOULDBLOCK)) {
      engine.host().ShowError(TargetBusyText(folder, FolderLockHolder(folder), which));
      return CommandOutcome::kBusy;
    } else if (const Status probe = ProbeWritable(folder); !probe.ok()) {
      // The folder could not be made for its lock: the run could not have written it either.
      engine.host().ShowError(NotWritableText(folder, which, ReasonText(probe.failure())));
      return CommandOutcome::kNotWritable;
    } else {
      engine.host().ShowError("The folder " + folder +
                              " cannot be locked for the run: " + ReasonText(taken.failure()));
      return CommandOutcome::kRefused;
    }
  }
  return std::nullopt;
}

ScanOutcome ScanAndBackUp(Engine& engine, JobList& jobs, const std::string& config_file_name) {
  Host& host = engine.host();
  engine.AbortRun = false;
  BusyScope busy(host);
  host.SetCaption({.kind = Caption::Kind::kSearching, .run = RunKind::kBackup});
  host.StopTimer();
  const ScanOutcome scan = ScanJobRows(engine, jobs, ExcludedRows::kSkip);
  if (scan == ScanOutcome::kAborted) {
    StoppedInScan(engine, RunKind::kBackup);
    return scan;
  }
  host.StartTimer(1000, [&engine] { CopyProgress(engine, RunKind::kBackup); });
  // A date for a backup that left folders or files out would let the automatic mode and
  // --if-due wait a whole interval with those files not backed up; names that the target
  // cannot store are left out by every backup, and must not keep it due for ever.
  if (RunBackup(engine, engine.settings().Sekunden) && scan == ScanOutcome::kComplete &&
      engine.Tally.errors == engine.Tally.not_stored) {
    try {
      WriteBackupDate(config_file_name, Now(), DrivesOf(engine, jobs.Zielverzeichnis));
      if (engine.BackupTraits.probed) {
        WriteKnownTarget(config_file_name, {jobs.Zielverzeichnis, engine.BackupTraits});
      }
    } catch (const FileError& error) {
      host.ShowError("The date of the last backup could not be written into " + config_file_name +
                     ": " + ReasonText(error.failure()));
    }
  }
  return scan;
}

namespace {

// What Backup and Clean, which write into the backup and its versions folder, do before they
// scan: refuse or ask about the versions folder, take the run lock on both folders, refuse a
// target that cannot be written, and probe the backup's file system (as a run of `run`). Returns
// why the command cannot go on, or nullopt with `lock` held.
std::optional<CommandOutcome> HoldForWriting(Engine& engine, const JobList& jobs, RunKind run,
                                             RunLock& lock) {
  if (!VersionsFolderAccepted(engine, jobs)) return CommandOutcome::kRefused;
  if (const auto problem = VersionsFolderMissing(engine)) return *problem;
  if (const auto problem =
          TakeRunLock(engine, jobs.Zielverzeichnis, RunFolders::kTargetAndVersions, lock)) {
    return *problem;
  }
  if (const auto problem = UnwritableFolder(engine, jobs.Zielverzeichnis)) return *problem;
  ProbeBackupFolder(engine, jobs.Zielverzeichnis, run);
  return std::nullopt;
}

}  // namespace

CommandOutcome BackupCommand(Engine& engine, JobList& jobs, const std::string& config_file_name) {
  Host& host = engine.host();
  if (const auto problem = TargetFolderProblem(engine, jobs)) return *problem;
  RunLock lock;
  if (const auto problem = HoldForWriting(engine, jobs, RunKind::kBackup, lock)) return *problem;
  ChooseCopyThreads(engine, jobs, RunKind::kBackup);
  engine.KnownBackupTraits = KnownTraits(config_file_name, jobs.Zielverzeichnis);
  if (ScanAndBackUp(engine, jobs, config_file_name) == ScanOutcome::kAborted) {
    return CommandOutcome::kAborted;
  }
  const CommandOutcome outcome = Outcome(engine);
  if (engine.settings().Closeafterbackup) host.CloseMainWindow();
  return outcome;
}

CommandOutcome RestoreCommand(Engine& engine, const JobList& jobs,
                              const std::function<std::optional<RestoreChoice>()>& choose,
                              const ConfirmRestore& confirm) {
  if (const auto problem = TargetFolderProblem(engine, jobs)) {
    return *problem;
  }
  engine.AbortRun = false;
  const std::optional<RestoreChoice> choice = choose();
  if (!choice || !RestoreRootAccepted(engine, choice->root)) return CommandOutcome::kRefused;
  const std::string root = Trim(choice->root);
  return Restore(
      engine, jobs, choice->mode, root, FoldersOf(*choice),
      [&] {
        if (choice->as_of) return ScanPastState(engine, jobs, "", *choice->as_of, root);
        CollectRestoreFiles(engine, jobs.Zielverzeichnis, root, CopyLeftovers::kPassOver);
        return true;
      },
      confirm);
}

CommandOutcome SelectiveRestoreCommand(
    Engine& engine, const JobList& jobs,
    const std::function<std::optional<SelectiveRestoreChoice>()>& choose,
    const ConfirmRestore& confirm) {
  if (const auto problem = TargetFolderProblem(engine, jobs)) {
    return *problem;
  }
  engine.AbortRun = false;
  const std::optional<SelectiveRestoreChoice> choice = choose();
  if (!choice || !RestoreRootAccepted(engine, choice->root)) return CommandOutcome::kRefused;
  if (Trim(choice->folder).empty()) {
    engine.host().ShowError(kNoRestoreFolderText);
    return CommandOutcome::kRefused;
  }
  const std::string root = Trim(choice->root);
  return Restore(
      engine, jobs, choice->mode, root, FoldersOf(*choice),
      [&] {
        if (choice->as_of) {
          return ScanPastState(engine, jobs, Trim(choice->folder), *choice->as_of, root);
        }
        CollectFolderRestoreFiles(engine, jobs.Zielverzeichnis, choice->folder, root);
        return true;
      },
      confirm);
}

CommandOutcome CompareCommand(Engine& engine, JobList& jobs, ReadFrom copies) {
  Host& host = engine.host();
  if (const auto problem = TargetFolderProblem(engine, jobs)) return *problem;
  // Gone on without it, a compare would find no copy to differ and report a sound backup.
  if (!DirectoryExists(jobs.Zielverzeichnis)) {
    engine.Report({.kind = RunEventKind::kFolderNotFound,
                   .run = RunKind::kCompare,
                   .path = jobs.Zielverzeichnis});
    host.SetCaption({.kind = Caption::Kind::kNothingCompared, .run = RunKind::kCompare});
    return CommandOutcome::kCompleted;
  }
  RunLock lock;
  if (const auto problem = TakeRunLock(engine, jobs.Zielverzeichnis, RunFolders::kTarget, lock)) {
    return *problem;
  }
  ProbeBackupFolder(engine, jobs.Zielverzeichnis, RunKind::kCompare);
  // The content check reads on as many threads as a backup of the same jobs copies on.
  engine.CopyThreads = ChooseThreads(engine, jobs).threads;
  host.SetCaption({.kind = Caption::Kind::kSearching, .run = RunKind::kCompare});
  engine.AbortRun = false;
  host.StopTimer();
  BusyScope busy(host);
  if (ScanJobRows(engine, jobs, ExcludedRows::kScan) == ScanOutcome::kAborted) {
    return StoppedInScan(engine, RunKind::kCompare);
  }
  if (copies == ReadFrom::kDrive) {
    // What the drive holds is known only by content.
    engine.HashCheck = true;
    engine.CopiesFrom = ReadFrom::kDrive;
  }
  host.StartTimer(1000, [&engine] { CompareProgress(engine); });
  RunCompare(engine, engine.settings().Sekunden);
  host.SetCaption(FinishCaption(engine, RunKind::kCompare));
  return Outcome(engine);
}

CommandOutcome CleanCommand(Engine& engine, JobList& jobs,
                            const std::function<std::optional<std::string>()>& choose,
                            const ConfirmClean& confirm) {
  Host& host = engine.host();
  if (const auto problem = TargetFolderProblem(engine, jobs)) return *problem;
  const std::optional<std::string> root = choose();
  if (!root) return CommandOutcome::kRefused;
  if (const std::optional<std::string> problem = CleanRootProblem(*root)) {
    host.ShowError(*problem + " Nothing was deleted.");
    return CommandOutcome::kRefused;
  }
  RunLock lock;
  if (const auto problem = HoldForWriting(engine, jobs, RunKind::kClean, lock)) return *problem;
  host.SetCaption({.kind = Caption::Kind::kSearching, .run = RunKind::kClean});
  host.StopTimer();
  TidyJobList(jobs);
  engine.ResetFileList();
  CollectRestoreFiles(engine, jobs.Zielverzeichnis, *root, CopyLeftovers::kInclude);
  GuardMissingSources(engine, jobs, jobs.Zielverzeichnis, *root, HomeFolder());
  host.SetCaption(
      {.kind = Caption::Kind::kFilesFound, .run = RunKind::kClean, .count = engine.FileCount});
  host.ProcessMessages();
  if (confirm && !confirm(FilesToClean(engine))) return CommandOutcome::kDeclined;
  host.StartTimer(1000, [&engine] { CleanProgress(engine); });
  RunClean(engine, engine.settings().Sekunden);
  return Outcome(engine);
}

}  // namespace korvisto
