// What a run that writes below one folder keeps from its first file to its end: the folders
// below it (TargetFolder: never through a link, created owner-only and given the modes of the
// folders they mirror at the end), the target's time granularity, and which notes the run log
// has had.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_copy.h"
#include "core/platform/link_copy.h"
#include "core/platform/target_folder.h"
#include "core/platform/time_granularity.h"
#include "core/platform/version_folder.h"
#include "core/runs/copy_pool.h"
#include "core/runs/engine.h"
#include "core/runs/versions.h"

namespace korvisto {

class RunTarget {
 public:
  // `base`: the backup's target folder, a restore's root folder, or the backup that a clean
  // deletes from. Below a restore's root, links owned by root or the running user are followed
  // (LinksBelowBase::kFollowOwned); below the others, none. Events go to `engine` as events of
  // `run`. With `versions`, every file below the base that Copy replaces or Delete deletes is kept
  // first in the run's folder of the versions folder (versions.h): the folder named after the run's
  // start, or after the first second after it whose folder does not exist yet; without, nothing of
  // that is done. `sources`: the folders below which the run's sources lie when they are files of
  // the backup (a restore's backup folder, and for a past state the versions folder; the versions
  // folder of a version put back), with how names are stored there: each is opened below the one
  // it lies below, at its stored name, without following any link there (TargetFolder::OpenFile),
  // as a user may own folders of the backup; a source below none of them fails with EINVAL. None
  // for a backup's sources, the live files (Copy says how they are opened). Below the base,
  // names are stored as the backup's NameRules say (Engine::BackupNames), but below a restore's
  // root, the live system, where they are the sources' own.
  RunTarget(Engine& engine, RunKind run, std::string base,
            std::optional<VersionKeeping> versions = std::nullopt, const StoredTrees& sources = {});

  // The entry at `path` itself (a link is not followed), looked at in its folder below the base;
  // nullopt when nothing is there or its folder cannot be opened.
  std::optional<FileStat> Look(const std::string& path) { return folders_.Look(path); }
  // As Look, with why the entry could not be looked at (TargetFolder::LookTelling).
  Result<std::optional<FileStat>> LookTelling(const std::string& path) {
    return folders_.LookTelling(path);
  }

  // How finely the base's file system stores times; probed once, at the first call. A file
  // system that keeps no times at all is reported once as kTimesNotKept (without a reason).
  TimeGranularity Granularity();

  // Copies entry.FileName to entry.Destname below the base (CopyOpenFileAt), creating missing
  // folders that mirror those of FileName; once the target refused to clone files of a source's
  // file system, their copies no longer try (CloneRefusals). A live source is opened with
  // OpenSourceFile: with `scanned` (what the scan found there, links followed) a link at its name
  // is followed and the file opened must be the scanned one; without, a link there is not
  // followed. A copy made adds 1 to ResultCount and is reported as `done`; a failure is reported
  // as kError with its reason. Attributes that the target refuses are reported once per run and
  // kind (kOwnerNotKept, kModeNotKept, kTimesNotKept). Returns whether the copy was made. With
  // versions, a copy that replaces (`done` kReplaced) first keeps the file it replaces
  // (KeepVersion); when that fails, nothing is copied. A file kept by moving it into the versions
  // folder (RunVersions::Keep's rename, where the target has no hard links) whose place the copy
  // then fails to take is put back there: the backup holds the old copy as before the run, and
  // the run keeps no version of it. Where even that fails, the old copy stays in the versions
  // folder, and its kVersionKept line before the copy's kError says where.
  bool Copy(const Dateirec& entry, ExistingTarget existing, RunEventKind done,
            const std::optional<FileStat>& scanned = std::nullopt);

  // The sources lie on a file system that keeps no permission bits: copies and the folders made
  // for them get permission bits as SourceModes::kGuessed says.
  void GuessModes() {
    modes_ = SourceModes::kGuessed;
    folders_.GuessFolderModes();
  }

  // As Copy, for a caller that need not know at once whether the copy was made: with copy
  // threads (Engine::CopyThreads, at least 2 processors' worth), the copy is made on the pool
  // (copy_pool.h) and reported in the catalogue's order once it is done (Engine::HoldEvents);
  // the version it replaces is kept first, and its folder made, here.
  void StartCopy(const Dateirec& entry, ExistingTarget existing, RunEventKind done,
                 const std::optional<FileStat>& scanned = std::nullopt);

  // The symbolic link entry.FileName (Dateirec::Link) as it is now: a live source read by its
  // path, or, with sources below a folder of the backup, the backup's link read below that
  // folder without following any link there (ReadLinkAt). Fails with EINVAL where no link
  // stands any more.
  Result<LinkFound> ReadSourceLink(const Dateirec& entry);

  // The text of the link at `path` below the base, never followed; nullopt when no link is
  // there. Fails as LookTelling fails.
  Result<std::optional<std::string>> LinkTextAt(const std::string& path);

  // Makes entry.Destname below the base a symbolic link of the text `text`, with the owner and
  // time of `like` (the link it stands for, looked at itself) where the target keeps them
  // (MakeSymlinkAt), creating missing folders as Copy does: made beside its place and renamed
  // there, on this thread, and reported as `done` (kCopied or kReplaced: what Copy reports, in
  // the log's order also while copies are held back), or as kError. With versions, what it
  // replaces is kept first, as Copy keeps it. A target that refuses links (SymlinkRefused) is
  // noted once as kLinksNotKept, and HoldsLinks is false from then on. Returns whether the link
  // was made.
  bool MakeLink(const Dateirec& entry, const std::string& text, const FileStat& like,
                ExistingTarget existing, RunEventKind done);

  // Whether symbolic links can be made below the base: the probe found so (TargetTraits) and no
  // link made has been refused.
  bool HoldsLinks() const { return noted_.symlinks == 0 && !refuses_symlinks_; }

  // Copy, on this thread, for a file `file` of several names (FileStat::links > 1: the source
  // as it was looked at, by its device and inode): where a copy of another of its names was
  // noted in this run (NoteFirstCopy), entry.Destname becomes a second name of that copy
  // instead (link(2), made beside its place and renamed there; kKeep: only where nothing is),
  // reported as `done`; else the copy is made and noted. A target that holds no hard links (the
  // probe, or a refusal: LinkRefused) is noted once as kHardLinksNotKept, and each name gets a
  // copy of its own, as do the names whose link fails. Returns whether the copy or link was made.
  bool CopyOneOfNames(const Dateirec& entry, const FileStat& file, ExistingTarget existing,
                      RunEventKind done, const std::optional<FileStat>& scanned = std::nullopt);

  // Notes `place` below the base as holding a copy of the file `file` of several names, made or
  // found up to date in this run, unless a place is noted for it already. Files of one name are
  // never noted, and cost nothing.
  void NoteFirstCopy(const FileStat& file, const std::string& place);

  // Notes, once per run, what the target's probe found it cannot hold of what a backup keeps
  // (kLinksNotKept, kHardLinksNotKept), before the first copy.
  void NoteLinkLimits();

  // Whether the run gives its copies their sources' owners: it may (MayGiveFilesAway), and the
  // target has not refused an owner yet.
  bool KeepsOwners() const { return MayGiveFilesAway() && noted_.owner == 0; }

  // Whether kTargetFailuresInARow steps in a row (copies, versions kept, attributes set) failed
  // because the target is read-only or full (EROFS, ENOSPC, EDQUOT), so that further files would
  // only fail the same way. The last of them is followed by one kTargetGivenUp report with its
  // reason; a backup then stops its run as a Close would (AbortRun, unless a stop was asked for
  // already: StoppedRun tells).
  static constexpr int kTargetFailuresInARow = 3;
  bool GivenUp() const { return target_failures_ >= kTargetFailuresInARow; }
  bool StoppedRun() const { return stopped_run_; }

  // Gives the copy entry.Destname the permission bits `mode` (TargetFolder::SetMode): reported as
  // kAttributesSet, or as kError with its reason; a refusal is noted once per run as Copy notes
  // it. An owner is never changed so: a copy whose owner is not its source's is copied anew
  // (DecideBackup). Returns whether it succeeded.
  bool SetMode(const Dateirec& entry, mode_t mode);

  // Deletes the entry at `path` below the base (a link itself): reported as kDeleted and counted
  // in ResultCount, or reported as kError with its reason. Returns whether it was deleted. With
  // versions, the entry is kept first (KeepVersion); when that fails, nothing is deleted, and
  // when it was kept by moving it into the versions folder, that was its deletion.
  bool Delete(const std::string& path);

  // The run's end: gives the folders it created their modes and those it made writable their
  // modes back; when the run reached the end of its catalogue (a backup or a restore), brings
  // the mode and owner of every folder that holds the place of a catalogue entry, and of the
  // levels above it, in line with the folder it mirrors (a run killed before its end leaves
  // folders owner-only, which the next run that completes mends); then writes everything it wrote
  // to disk, one syncfs per file system, so that a finish line is only ever written over data that
  // a power cut cannot take back. A failure to sync is reported as kError naming the base.
  // With versions, a backup's end then prunes the versions folder (PruneVersions). Returns
  // whether all reached the disk and the pruning succeeded.
  bool Conclude();

 private:
  // Gives entry.Destname the file at `first` below the base as a second name (HardLinkAt), as
  // CopyOneOfNames says; false, unreported, when the link was not made.
  bool LinkToCopy(const Dateirec& entry, const std::string& first, ExistingTarget existing,
                  RunEventKind done);

  // A refusal without an error: the file system took the attribute and kept none of it, or
  // the probe found that it holds none.
  static constexpr int kKeptNone = -1;

  // Reports the run's kError for `path` (and `other`, "" for none) with `reason`.
  void ReportError(const std::string& path, const std::string& other, const Failure& reason);
  // Reports each attribute of `refused` that the run has not reported yet, naming `where`.
  void NoteRefused(const RefusedAttributes& refused, const std::string& where);
  // What KeepVersion did with the entry at a path below the base.
  struct Kept {
    // Moved into the run folder (KeptBy::kRename): its place stands empty, and its kVersionKept
    // line is the caller's to report (ReportKept), or the entry's to put back (PutBack).
    bool moved = false;
    std::vector<std::string> names;  // the path below the base
    std::string place;               // the place in the run folder
  };
  // Keeps the entry at `path` below the base in the run's folder of the versions folder
  // (RunVersions::Keep): reported as kVersionKept (unless moved), or as kError naming `path` and
  // its place there, with the reason. No entry at `path` is nothing to keep; an entry that
  // vanishes while it is kept is a failure. Yields nullopt when the entry may not be replaced or
  // deleted now.
  std::optional<Kept> KeepVersion(const std::string& path);
  // Reports the kVersionKept line of the entry at `path`.
  void ReportKept(const std::string& path, const Kept& kept);
  // Moves the entry at `path` that KeepVersion moved back to its place (RunVersions::PutBack);
  // where that fails, reports its kVersionKept line, as the version then holds the old copy.
  void PutBack(const std::string& path, const Kept& kept);
  // Notes the folders below the base that the catalogue's folder pairs write to, and the levels
  // above them, with the folders they mirror (TargetFolder::NoteWalked); none for a clean or a
  // run that did not reach its end.
  void NoteWalkedFolders();
  // Counts a step's outcome towards GivenUp.
  void CountTargetFailure(const Status& outcome);
  // Opens the source of `entry` as Copy says.
  Result<UniqueFd> OpenSource(const Dateirec& entry, const std::optional<FileStat>& scanned);
  // Copies `source` (opened as OpenSource does) to `name` in the folder open at `folder_fd`.
  Result<RefusedAttributes> CopyInto(const Result<UniqueFd>& source, int folder_fd,
                                     const std::string& name, ExistingTarget existing,
                                     const std::optional<FileStat>& scanned,
                                     CloneRefusals& clone_refusals) const;
  // A copy to be made: what Copy and StartCopy were given, and what was done before it.
  struct CopyOrder {
    Dateirec entry;
    ExistingTarget existing;
    RunEventKind done;
    std::optional<FileStat> scanned;
    std::optional<Kept> kept;   // the version kept of the file it replaces
    uint64_t writable_changes;  // writable_changes_ when it was ordered
  };
  // Keeps the version of the file that `order` replaces, where versions are kept (KeepVersion);
  // returns whether the copy may go on.
  bool Prepare(CopyOrder& order);
  // What Copy does once the copy of `order` was tried and came to `copied`: tries once more when
  // its folder, mirrored from a read-only one, can be made writable, or was made so since it was
  // ordered; puts a moved version back when the copy failed; notes refusals, counts the outcome
  // towards GivenUp and reports it. A failure once the run has given up is not reported: the
  // copy, made beside the run before it gave up, left nothing. Returns whether it was made.
  bool FinishCopy(const CopyOrder& order, Result<RefusedAttributes> copied);
  // The end of FinishCopy, also of a link made: puts a moved version back when `made` failed;
  // notes refusals, counts the outcome towards GivenUp and reports it.
  bool Finish(const CopyOrder& order, const Result<RefusedAttributes>& made);
  // The folder of `place` (the one OpenFolderOf opened for `path`), held for the copies of the
  // pool: one descriptor of its own per folder, as the run's own may be closed meanwhile.
  std::shared_ptr<UniqueFd> PoolFolder(const std::string& path, const TargetFolder::Place& place);

  Engine& engine_;
  RunKind run_;
  std::string base_;
  TargetFolder folders_;
  // The folder of the backup below which the source `path` lies (sources_); nullptr for none.
  TargetFolder* SourceFolderOf(const std::string& path);
  // Opens the source `path` below its folder of the backup (TargetFolder::OpenFile).
  Result<UniqueFd> OpenBackupFile(const std::string& path);

  // With sources below folders of the backup, one for each.
  std::vector<std::unique_ptr<TargetFolder>> sources_;
  std::optional<TimeGranularity> granularity_;
  RefusedAttributes noted_;  // what the log has been told of
  std::optional<VersionKeeping> keeping_;
  std::optional<RunVersions> versions_;  // with keeping_
  CloneRefusals clone_refusals_;
  SourceModes modes_ = SourceModes::kKept;
  std::unique_ptr<CopyPool> pool_;  // with copy threads
  std::string pool_folder_path_;    // the folder of the last copy handed to the pool
  std::shared_ptr<UniqueFd> pool_folder_;
  uint64_t writable_changes_ = 0;  // folders that MakeWritableFolderOf changed
  int target_failures_ = 0;
  std::map<std::pair<dev_t, ino_t>, std::string> first_copies_;  // FirstCopy
  bool refuses_symlinks_ = false;    // the probe found no symbolic links (TargetTraits)
  bool refuses_hard_links_ = false;  // the probe found no hard links (TargetTraits)
  bool stopped_run_ =
      false;  // GivenUp set AbortRun  // copies in a row that failed on a read-only or full target
};

}  // namespace korvisto
