// The commands of the program, step by step, over the engine, the job list and the host: what
// the main window's menu items, the tray and the command-line program start. The option dialogs
// of Restore, Selective restore and Clean are passed in as functions that return the user's
// choice, or nullopt for Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/job_list.h"
#include "core/platform/file_io.h"
#include "core/platform/folder_lock.h"
#include "core/platform/lock_holder.h"
#include "core/runs/engine.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_run.h"

namespace korvisto {

enum class CommandOutcome {
  kRefused,  // nothing was done: no target folder, Cancel, or a refused root
  // nothing was done: the target or versions folder is not there (its drive not mounted, or
  // a new folder that the user did not agree to create)
  kTargetMissing,
  kNotWritable,  // nothing was done: the target or versions folder cannot be written
  kBusy,         // nothing was done: another run works on the same target folder
  kDeclined,     // nothing was written: the confirmation declined what the scan found
  kAborted,      // AbortRun stopped the scan or the run
  kCompleted,    // the run reached the end of the catalogue
};

// The text with which a selective restore refuses a blank folder.
inline constexpr const char* kNoRestoreFolderText =
    "No folder is given to restore. Choose a source folder or a folder of the backup.";

// The text with which a backup or a clean stops before its first write when its folder cannot be
// written: "The target folder FOLDER cannot be written: REASON. Nothing was changed."
// ("versions folder" with kVersions).
std::string NotWritableText(const std::string& folder, HeldFolder which, const std::string& reason);

// The folders that a run holds for its whole command, so that no other run of any user works on
// them at once (FolderLock): two runs on one target folder would read copies half replaced and
// write over each other's work, two targets that share a versions folder would write the same
// run folder of versions.
enum class RunFolders {
  kTarget,  // compare and restore: the target folder
  // backup, clean, a version's restore and a restore of a past state: also the versions folder,
  // when set
  kTargetAndVersions,
};

// The locks a command holds until its end, one per folder of its RunFolders.
using RunLock = std::vector<FolderLock>;

// The text with which a command refuses a folder that another run is working on: "Another run is
// working on the target folder FOLDER (process PID, PROGRAM of USER). Try again when it has
// finished.", "versions folder" with kVersions, the holder's part as much of it as is known and
// none without a holder.
std::string TargetBusyText(const std::string& folder, const std::optional<LockHolder>& holder,
                           HeldFolder which = HeldFolder::kTarget);

// Takes the locks of `folders` of the run on the folder `target` into `lock` (empty on entry):
// the target folder's first, then the versions folder's (the settings' Versionen), each made when
// missing as FolderLock does. Returns kBusy when another run holds one (TargetBusyText, with its
// holder, shown with engine.host().ShowError), kNotWritable when one cannot be made because no
// file can be made there (ProbeWritable; NotWritableText shown), kRefused when one cannot be made
// or locked for another reason (why, shown), or nullopt when `lock` holds them all.
std::optional<CommandOutcome> TakeRunLock(const Engine& engine, const std::string& target,
                                          RunFolders folders, RunLock& lock);

// Learns what the file system of the backup's folder `target` can hold and how names are stored
// there (engine.BackupTraits, engine.BackupNames), and tells it as an event of `run`
// (kTargetTraits); each command does so once it holds the run lock.
void ProbeBackupFolder(Engine& engine, const std::string& target, RunKind run);

// Sets engine.CopyThreads for a backup or restore (`run`) of `jobs` and tells it (kCopyThreads):
// 1 with a pause after each file (the settings' Sekunden), which copies one file at a time;
// else the settings' Threads when not 0; else 1 where the target folder or a job folder lies on
// a rotational disk (OnRotationalDisk), else the processors the process may use.
void ChooseCopyThreads(Engine& engine, const JobList& jobs, RunKind run);

// Every command first refuses a blank target folder (host.ShowError, kRefused) and judges the
// target folder (JudgeFolder, by LoadDriveFacts of engine.BackupDateFile): on a drive that is not
// mounted it asks host.ConfirmMissingDrive and, after OK, looks again (still not mounted:
// DriveNotMountedText, host.ShowError); a new folder it asks host.ConfirmNewFolder about. A no
// ends the command with nothing changed, kTargetMissing. Backup and Clean then refuse a versions
// folder that VersionsFolderProblem rejects (host.ShowError, kRefused), judge a versions folder
// as the target folder. Once it knows what to do (after its dialog, if it has one),
// it takes the run lock (TakeRunLock; Backup and Clean with the versions folder) for the rest of
// the command: when another run holds it, the command shows TargetBusyText (host.ShowError) and
// ends with kBusy; when it cannot be taken, it shows why and ends with kNotWritable or kRefused.
// Backup and Clean then probe both folders (ProbeWritable): one that cannot be written is said
// once (NotWritableText, host.ShowError) and ends the command with kNotWritable before anything
// is scanned.

// Backup: probes the target folder (BackupTraits) and runs ScanAndBackUp; a stop in its scan ends
// the command there.
// Closes the main window when the settings say so.
CommandOutcome BackupCommand(Engine& engine, JobList& jobs, const std::string& config_file_name);

// The scan and the run of Backup, once the run lock is held and BackupTraits is known: clears
// AbortRun, busy, "Search for File to Backup", stops the timer, scans the rows
// (ScanJobRows, excluded rows skipped; an abort ends the command with the stop line, kRunStopped,
// as every command's stop during its scan does), arms the timer with
// CopyProgress, runs RunBackup with the settings' pause and, only when the run reached its end
// with everything on disk, every job folder was scanned and nothing failed (no error event: every
// file copied, every version kept) but names that the target cannot store (RunTally::not_stored,
// which no backup can store), writes today's date as [Backup] Datum into `config_file_name`,
// with the file systems that hold the target and versions folders (BackupDrives), and what the
// target cannot hold (known_target.h); a failure is shown with host.ShowError, naming the file
// and the reason. Returns what the scan came to.
ScanOutcome ScanAndBackUp(Engine& engine, JobList& jobs, const std::string& config_file_name);

struct RestoreChoice {
  int32_t mode = 0;  // RestoreMode
  std::string root;  // root folder the source paths are re-created under ("/": where they were)
  // The moment whose state is restored (past_state.h); none for the backup as it is now.
  std::optional<TDateTime> as_of = std::nullopt;
};

// Why `root` cannot be the root folder of a restore, or nullopt when it can: one that is blank or
// relative (once trimmed) would put files where the working folder happens to be. "The root
// folder ROOT is not an absolute path. Nothing was restored."
std::optional<std::string> RestoreRootProblem(const std::string& root);

// One file that a restore is about to write: its catalogue index and what happens to it.
struct PlannedRestore {
  int32_t index;
  RestoreAction action;  // kNew or kReplace
};

// Shown what a restore will write (PlanRestore: every entry decided once, messages processed, a
// Close ending the command with kAborted) before it writes anything; false ends the command
// with kDeclined, else the run carries out that plan (RunPlannedRestore). An empty function asks
// nothing, and the plan is then not made.
using ConfirmRestore = std::function<bool(const std::vector<PlannedRestore>& plan)>;

// Restore: clears AbortRun, asks `choose` (Cancel ends), busy, "Search for Files for Restore",
// scans the whole backup for the trimmed root (CollectRestoreFiles), asks `confirm`, arms the
// timer with CopyProgress, runs RunRestore, stops the timer and shows "Restore finished %d Files
// write back". Neither tidies the job list nor rebuilds the exclusions.
CommandOutcome RestoreCommand(Engine& engine, const JobList& jobs,
                              const std::function<std::optional<RestoreChoice>()>& choose,
                              const ConfirmRestore& confirm = {});

struct SelectiveRestoreChoice {
  int32_t mode = 0;        // RestoreMode
  std::string folder;      // the source folder to restore (with as_of, a source file too)
  std::string root = "/";  // root folder it is re-created under ("/": where it was)
  // The moment whose state is restored (past_state.h); none for the backup as it is now.
  std::optional<TDateTime> as_of = std::nullopt;
};

// Selective restore: as Restore, with CollectFolderRestoreFiles of the chosen folder; a blank
// folder is refused (host.ShowError, kRefused).
//
// With as_of, Restore and Selective restore put back the state of the whole backup, or of the
// chosen source file or folder, at that moment instead: they hold the versions folder too, and
// scan with CollectPastStateFiles. Versions that are off, a source for which no place in the
// backup stands (VersionPlacesOf) and a state that cannot be told (a versions folder without run
// folders, a moment before its oldest one: StateRefusalText) are refused before anything is
// written (host.ShowError, kRefused). Files that did not exist at the moment are left alone where
// they are now, as a restore deletes nothing.
CommandOutcome SelectiveRestoreCommand(
    Engine& engine, const JobList& jobs,
    const std::function<std::optional<SelectiveRestoreChoice>()>& choose,
    const ConfirmRestore& confirm = {});

// Compare: a target folder that is still missing once the question was answered is reported
// (kFolderNotFound) and nothing is compared. Then "Search for Files for Compare", clears
// AbortRun, stops the timer, scans the rows
// (ScanJobRows, excluded rows scanned; an abort ends the command) while busy, arms the timer
// with CompareProgress, runs RunCompare and shows its FinishCaption. The scan, as the
// backup's, leaves out the names that the target cannot store (kNameNotStored, an error): of two
// source names that differ only in case on a target that does not tell them apart, only the one
// that the backup stores is compared with its copy. It sets engine.CopyThreads as
// ChooseCopyThreads would for a backup, without telling it: the content check reads on as many.
// With ReadFrom::kDrive, a verify of what the drive holds: the content check is on whatever the
// settings say, and the run reads each copy from the drive (CopiesFrom, RunCompare).
CommandOutcome CompareCommand(Engine& engine, JobList& jobs, ReadFrom copies = ReadFrom::kCache);

// Shown the catalogue indices of the backup files that a clean will delete (in catalogue order)
// before it deletes anything; false ends the command with kDeclined. An empty function asks
// nothing, and the list is then not made.
using ConfirmClean = std::function<bool(const std::vector<int32_t>& to_delete)>;

// Clean: asks `choose` for the root folder of the sources (Cancel ends) and refuses a root that
// CleanRootProblem rejects (host.ShowError); "Search for Files for Clean/Delete", stops the
// timer, tidies the job list, resets the catalogue, scans the whole backup (CollectRestoreFiles),
// keeps the backup of job rows whose source looks gone (GuardMissingSources), shows the count and
// processes messages, asks `confirm`, arms the timer with CleanProgress and runs RunClean.
// AbortRun is left as it is.
CommandOutcome CleanCommand(Engine& engine, JobList& jobs,
                            const std::function<std::optional<std::string>()>& choose,
                            const ConfirmClean& confirm = {});

}  // namespace korvisto
