#include "core/runs/run_target.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "core/base/path_utils.h"

namespace korvisto {

RunTarget::RunTarget(Engine& engine, RunKind run, std::string base,
                     std::optional<VersionKeeping> versions, const StoredTrees& sources)
    : engine_(engine),
      run_(run),
      base_(std::move(base)),
      // Below a restore's root lies the live system, whose top folders may be links.
      folders_(base_,
               run == RunKind::kRestore ? LinksBelowBase::kFollowOwned : LinksBelowBase::kRefuse,
               run == RunKind::kRestore ? NameRules{} : engine.BackupTraits.names),
      keeping_(std::move(versions)) {
  // Below a restore's root, what the backup's target holds says nothing.
  const TargetTraits& traits = engine.BackupTraits;
  if (run != RunKind::kRestore && traits.probed) {
    refuses_symlinks_ = !traits.symlinks;
    refuses_hard_links_ = !traits.hard_links;
  }
  for (const StoredTree& tree : sources.trees()) {
    sources_.push_back(
        std::make_unique<TargetFolder>(tree.base(), LinksBelowBase::kRefuse, tree.rules()));
  }
  if (!keeping_) return;
  // A run that starts within the second of an earlier one takes the next free second's folder:
  // each run's folder holds what it alone replaced or deleted.
  const std::string folder = IncludeTrailingPathDelimiter(keeping_->folder);
  constexpr TDateTime kSecond = 1.0 / 86400;
  for (int tries = 0; tries < 60 && StatEntry(folder + RunStamp(keeping_->start), Links::kNoFollow);
       ++tries) {
    keeping_->start += kSecond;
  }
  versions_.emplace(folder + RunStamp(keeping_->start), base_,
                    run == RunKind::kRestore ? NameRules{} : engine.BackupTraits.names);
}

TimeGranularity RunTarget::Granularity() {
  if (!granularity_) {
    const TargetTraits& traits = engine_.BackupTraits;
    granularity_ = traits.probed ? traits.times : folders_.ProbeGranularity();
    // It took the time and kept none: said once, as a refusal would be.
    if (!granularity_->kept) NoteRefused({.times = kKeptNone}, base_);
  }
  return *granularity_;
}

void RunTarget::ReportError(const std::string& path, const std::string& other,
                            const Failure& reason) {
  engine_.Report(
      {.kind = RunEventKind::kError, .run = run_, .path = path, .other = other, .reason = reason});
}

void RunTarget::NoteRefused(const RefusedAttributes& refused, const std::string& where) {
  // What the last backup into this folder was told of is not told again.
  const TargetTraits& known = engine_.KnownBackupTraits;
  const bool backup = run_ != RunKind::kRestore;
  const struct {
    int RefusedAttributes::*attribute;
    RunEventKind kind;
    bool told;
  } kNotes[] = {
      {&RefusedAttributes::owner, RunEventKind::kOwnerNotKept, backup && !known.owners},
      {&RefusedAttributes::permissions, RunEventKind::kModeNotKept, backup && !known.permissions},
      {&RefusedAttributes::times, RunEventKind::kTimesNotKept, backup && !known.times.kept},
      {&RefusedAttributes::symlinks, RunEventKind::kLinksNotKept, backup && !known.symlinks},
      {&RefusedAttributes::hard_links, RunEventKind::kHardLinksNotKept,
       backup && !known.hard_links},
  };
  for (const auto& note : kNotes) {
    const int error = refused.*note.attribute;
    if (error == 0 || noted_.*note.attribute != 0) continue;
    noted_.*note.attribute = error;
    if (note.told) continue;
    engine_.Report(
        {.kind = note.kind,
         .run = run_,
         .path = where,
         .reason = error == kKeptNone ? std::optional<Failure>() : Failure::System(error)});
  }
}

std::optional<RunTarget::Kept> RunTarget::KeepVersion(const std::string& path) {
  // Only what is there can be kept; once something may be, any failure to look at it or keep it
  // stops the step.
  const Result<std::optional<FileStat>> there = folders_.LookTelling(path);
  if (there && !*there) return Kept{};
  const std::optional<std::vector<std::string>> names = NamesBelow(base_, path);
  const std::string place = names ? versions_->PlaceOf(*names) : std::string();
  // Where the entry's folder opens, `path` has names below the base.
  const Result<TargetFolder::Place> folder =
      there ? folders_.OpenFolderOf(path, MissingFolders::kLeave) : there.failure();
  const Result<KeepOutcome> kept =
      folder ? versions_->Keep(folder->fd, folder->name, *names, path) : folder.failure();
  if (!kept) {
    CountTargetFailure(kept.status());
    ReportError(path, place, kept.failure());
    return std::nullopt;
  }
  NoteRefused(kept->refused, versions_->run_folder());
  Kept done{.moved = kept->by == KeptBy::kRename, .names = *names, .place = place};
  if (!done.moved) ReportKept(path, done);
  return done;
}

void RunTarget::ReportKept(const std::string& path, const Kept& kept) {
  engine_.Report(
      {.kind = RunEventKind::kVersionKept, .run = run_, .path = path, .other = kept.place});
}

void RunTarget::PutBack(const std::string& path, const Kept& kept) {
  const Result<TargetFolder::Place> folder = folders_.OpenFolderOf(path, MissingFolders::kLeave);
  const Status back =
      folder ? versions_->PutBack(folder->fd, folder->name, kept.names) : folder.status();
  if (!back.ok()) ReportKept(path, kept);
}

void RunTarget::CountTargetFailure(const Status& outcome) {
  const bool target_refuses = IsSystemError(outcome, EROFS) || IsSystemError(outcome, ENOSPC) ||
                              IsSystemError(outcome, EDQUOT);
  if (!target_refuses) {
    // Only a copy made shows that the target takes files again (a version kept by a link, or a
    // mode set, does on a full disk too); a source that failed on its own tells nothing of the
    // target.
    if (outcome.ok()) target_failures_ = 0;
    return;
  }
  if (++target_failures_ == kTargetFailuresInARow) {
    engine_.Report({.kind = RunEventKind::kTargetGivenUp,
                    .run = run_,
                    .path = base_,
                    .reason = outcome.failure()});
    if (run_ == RunKind::kBackup && !engine_.AbortRun) stopped_run_ = engine_.AbortRun = true;
  }
}

TargetFolder* RunTarget::SourceFolderOf(const std::string& path) {
  // One folder takes every source; below it, OpenFile tells a path that does not lie there.
  if (sources_.size() == 1) return sources_.front().get();
  for (const std::unique_ptr<TargetFolder>& folder : sources_) {
    if (InsideFolder(path, folder->base())) return folder.get();
  }
  return nullptr;
}

Result<UniqueFd> RunTarget::OpenBackupFile(const std::string& path) {
  TargetFolder* folder = SourceFolderOf(path);
  if (folder == nullptr) return Failure::Own(Failure::Kind::kOutsideBase);
  return folder->OpenFile(path);
}

Result<UniqueFd> RunTarget::OpenSource(const Dateirec& entry,
                                       const std::optional<FileStat>& scanned) {
  if (!sources_.empty()) return OpenBackupFile(entry.FileName);
  return OpenSourceFile(entry.FileName, scanned ? Links::kFollow : Links::kNoFollow);
}

bool RunTarget::Copy(const Dateirec& entry, ExistingTarget existing, RunEventKind done,
                     const std::optional<FileStat>& scanned) {
  CopyOrder order{entry, existing, done, scanned, std::nullopt, writable_changes_};
  if (!Prepare(order)) return false;
  const Result<TargetFolder::Place> folder =
      folders_.OpenFolderOf(entry.Destname, MissingFolders::kCreate, entry.FileName);
  if (!folder) return FinishCopy(order, folder.failure());
  return FinishCopy(order, CopyInto(OpenSource(entry, scanned), folder->fd, folder->name, existing,
                                    scanned, clone_refusals_));
}

void RunTarget::StartCopy(const Dateirec& entry, ExistingTarget existing, RunEventKind done,
                          const std::optional<FileStat>& scanned) {
  if (engine_.CopyThreads < 2) {
    Copy(entry, existing, done, scanned);
    return;
  }
  if (!pool_) pool_ = std::make_unique<CopyPool>(engine_.CopyThreads);
  auto order =
      std::make_shared<CopyOrder>(entry, existing, done, scanned, std::nullopt, writable_changes_);
  if (!Prepare(*order)) return;
  const Result<TargetFolder::Place> folder =
      folders_.OpenFolderOf(entry.Destname, MissingFolders::kCreate, entry.FileName);
  if (!folder) {
    FinishCopy(*order, folder.failure());
    return;
  }
  std::shared_ptr<UniqueFd> folder_fd = PoolFolder(entry.Destname, *folder);
  // The backup's own files are opened here, through the folders below the backup; live sources
  // by their paths on the pool.
  auto source = std::make_shared<Result<UniqueFd>>(Failure::System(EBADF));
  if (!sources_.empty()) *source = OpenBackupFile(entry.FileName);
  auto job = std::make_shared<CopyJob>();
  job->work = [this, order, source, folder_fd, name = folder->name](CloneRefusals& refusals) {
    if (sources_.empty()) {
      *source =
          OpenSourceFile(order->entry.FileName, order->scanned ? Links::kFollow : Links::kNoFollow);
    }
    return CopyInto(*source, folder_fd->get(), name, order->existing, order->scanned, refusals);
  };
  job->finish = [this, order](const Result<RefusedAttributes>& copied) {
    FinishCopy(*order, copied);
  };
  pool_->Submit(reinterpret_cast<uintptr_t>(folder_fd.get()), job, entry.Filelen);
  engine_.HoldEvents(std::move(job), entry.Filelen, *pool_);
}

bool RunTarget::Prepare(CopyOrder& order) {
  if (!versions_ || order.done != RunEventKind::kReplaced) return true;
  order.kept = KeepVersion(order.entry.Destname);
  return order.kept.has_value();
}

std::shared_ptr<UniqueFd> RunTarget::PoolFolder(const std::string& path,
                                                const TargetFolder::Place& place) {
  const std::string folder = path.substr(0, path.size() - place.name.size());
  if (!pool_folder_ || folder != pool_folder_path_) {
    pool_folder_ = std::make_shared<UniqueFd>(fcntl(place.fd, F_DUPFD_CLOEXEC, 0));
    pool_folder_path_ = folder;
  }
  return pool_folder_;
}

Result<RefusedAttributes> RunTarget::CopyInto(const Result<UniqueFd>& source, int folder_fd,
                                              const std::string& name, ExistingTarget existing,
                                              const std::optional<FileStat>& scanned,
                                              CloneRefusals& clone_refusals) const {
  if (!source) return source.failure();
  // With three copying threads or more, the processors to spare write each copy back beside the
  // copying: at 4 processors a first backup of 50 000 small files took 0.96 s so and 1.11 s with
  // the small ones left to the closing sync; at 2, as long, for a quarter more processor time.
  const off_t write_back_from = engine_.CopyThreads >= 3 ? 0 : kWriteBackAheadFrom;
  return CopyOpenFileAt(*source, folder_fd, name, existing, scanned, &clone_refusals, modes_,
                        write_back_from);
}

bool RunTarget::FinishCopy(const CopyOrder& order, Result<RefusedAttributes> copied) {
  const Dateirec& entry = order.entry;
  // A folder mirrored from a read-only one takes files once its owner may write to it again,
  // also when another copy made it so after this one was tried on the pool.
  if (IsSystemError(copied.status(), EACCES)) {
    const bool made_writable = folders_.MakeWritableFolderOf(entry.Destname);
    if (made_writable) ++writable_changes_;
    if (made_writable || writable_changes_ != order.writable_changes) {
      const Result<TargetFolder::Place> folder =
          folders_.OpenFolderOf(entry.Destname, MissingFolders::kLeave);
      copied = folder ? CopyInto(OpenSource(entry, order.scanned), folder->fd, folder->name,
                                 order.existing, order.scanned, clone_refusals_)
                      : Result<RefusedAttributes>(folder.failure());
    }
  }
  return Finish(order, copied);
}

bool RunTarget::Finish(const CopyOrder& order, const Result<RefusedAttributes>& copied) {
  const Dateirec& entry = order.entry;
  if (copied) NoteRefused(*copied, base_);
  const bool moved = order.kept && order.kept->moved;
  if (!copied && moved) PutBack(entry.Destname, *order.kept);
  if (!copied && GivenUp()) return false;
  CountTargetFailure(copied.status());
  if (!copied) {
    ReportError(entry.FileName, entry.Destname, copied.failure());
    return false;
  }
  if (moved) ReportKept(entry.Destname, *order.kept);
  ++engine_.ResultCount;
  engine_.Report({.kind = order.done,
                  .run = run_,
                  .path = entry.FileName,
                  .other = entry.Destname,
                  .size = entry.Filelen});
  return true;
}

bool RunTarget::SetMode(const Dateirec& entry, mode_t mode) {
  // Once the target showed that it keeps no permission bits, trying each file again changes
  // nothing.
  if (noted_.permissions != 0) return true;
  RefusedAttributes refused;
  const Status set = folders_.SetMode(entry.Destname, mode, refused);
  NoteRefused(refused, base_);
  if (!set.ok()) {
    CountTargetFailure(set);
    ReportError(entry.FileName, entry.Destname, set.failure());
    return false;
  }
  if (refused.any()) return true;
  engine_.Report({.kind = RunEventKind::kAttributesSet,
                  .run = run_,
                  .path = entry.FileName,
                  .other = entry.Destname});
  return true;
}

bool RunTarget::Delete(const std::string& path) {
  std::optional<Kept> kept;
  if (versions_) {
    kept = KeepVersion(path);
    if (!kept) return false;
  }
  if (kept && kept->moved) {
    ReportKept(path, *kept);  // the move into the versions folder took it away
  } else if (const Status removed = folders_.Remove(path); !removed.ok()) {
    ReportError(path, {}, removed.failure());
    return false;
  }
  ++engine_.ResultCount;
  engine_.Report({.kind = RunEventKind::kDeleted, .run = run_, .path = path});
  return true;
}

void RunTarget::NoteWalkedFolders() {
  // Only a run that reached its end knows its folders as they are now; and a clean writes no
  // folder of its own.
  if (run_ == RunKind::kClean || engine_.AbortRun || engine_.FileIndex < engine_.FileCount) return;
  const Catalogue& catalogue = engine_.FileList;
  for (Catalogue::FolderIndex i = 0; i < catalogue.FolderCount(); ++i) {
    // A name in each folder, so that the folders' levels are those of a file in them.
    std::optional<std::vector<std::string>> names =
        NamesBelow(base_, std::string(catalogue.WriteFolder(i)) + "f");
    if (!names) continue;
    names->pop_back();
    const std::vector<std::string> mirrors =
        MirrorFolders(*names, std::string(catalogue.ReadFolder(i)) + "f");
    // From the folder up: a level met before was noted with every level above it, and the
    // catalogue's folders come parents first, so each folder costs a level or two.
    for (size_t level = names->size(); level-- > 0;) {
      if (!folders_.NoteWalked(*names, level + 1, mirrors[level])) break;
    }
  }
}

bool RunTarget::Conclude() {
  NoteWalkedFolders();
  NoteRefused(folders_.ApplyFolderModes(), base_);
  const Status synced = folders_.SyncWritten();
  if (!synced.ok()) ReportError(base_, {}, synced.failure());
  if (!versions_) return synced.ok();
  NoteRefused(versions_->ApplyFolderModes(), versions_->run_folder());
  const Status kept = versions_->SyncWritten();
  if (!kept.ok()) ReportError(versions_->run_folder(), {}, kept.failure());
  const bool pruned = run_ != RunKind::kBackup || PruneVersions(engine_, *keeping_);
  return synced.ok() && kept.ok() && pruned;
}

}  // namespace korvisto
