#include "core/runs/restore_run.h"

#include <cerrno>
#include <functional>

#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/link_copy.h"
#include "core/platform/link_way.h"
#include "core/platform/target_folder.h"
#include "core/platform/time_granularity.h"

namespace korvisto {
namespace {

Result<RestoreDecision> IfOlder(const Engine& engine, const Dateirec& entry) {
  std::string scratch;
  const Result<std::optional<FileStat>> place = StatEntryTelling(entry.Destname, Links::kFollow);
  if (!place) return place.failure();
  const Result<std::optional<FileStat>> backup =
      StatEntryTelling(engine.StoredPath(entry.FileName, scratch), Links::kNoFollow);
  if (!backup) return backup.failure();
  if (*place && *backup && !Earlier((*place)->mtime, (*backup)->mtime)) return RestoreDecision{};
  return RestoreDecision{RestoreAction::kReplace, true};
}

Result<RestoreDecision> IfChanged(const Engine& engine, const Dateirec& entry) {
  std::string scratch;
  const Result<int64_t> place = GetFileLength(entry.Destname);
  if (!place) return place.failure();
  const Result<int64_t> backup = GetFileLength(engine.StoredPath(entry.FileName, scratch));
  if (!backup) return backup.failure();
  const bool equal = *place == *backup;
  if (!engine.HashCheck) return RestoreDecision{RestoreAction::kNone, equal};
  const Result<bool> same = engine.SameContent(entry);
  if (!same) return same.failure();
  if (*same) return RestoreDecision{RestoreAction::kNone, equal};
  return RestoreDecision{RestoreAction::kReplace, true};
}

// The folders below which the backup files of the catalogue are read: where the backup's names
// are stored as they are, SourceBase (for a restore of one folder, that folder's copy, which the
// scan opened link by link); else the backup's folder, whose levels all hold stored names; and
// the versions folder where the catalogue reads kept versions (Engine::VersionNames).
StoredTrees BackupSources(const Engine& engine) {
  const bool below_backup =
      engine.BackupNames.MapsNames() && engine.SourceBase.starts_with(engine.BackupNames.base());
  StoredTrees sources(below_backup ? engine.BackupNames : StoredTree(engine.SourceBase, {}));
  sources.Add(engine.VersionNames);
  return sources;
}

// DecideRestore of a link entry: the place holds nothing (kNew), the backup's link (kNone), or
// something else, replaced in the modes that replace what changed, and in kMissingAndOlder when it
// is older than the backup's link.
Result<RestoreDecision> DecideLinkRestore(const Engine& engine, const Dateirec& entry,
                                          int32_t mode) {
  const Result<std::optional<FileStat>> looked = StatEntryTelling(entry.Destname, Links::kNoFollow);
  if (!looked) return looked.failure();
  const std::optional<FileStat>& place = *looked;
  if (!place) return RestoreDecision{RestoreAction::kNew, true};
  const StoredTrees sources = BackupSources(engine);
  const StoredTree* tree = sources.Of(entry.FileName);
  if (tree == nullptr) return Failure::Own(Failure::Kind::kOutsideBase);
  TargetFolder backup(tree->base(), LinksBelowBase::kRefuse, tree->rules());
  const Result<TargetFolder::Place> folder =
      backup.OpenFolderOf(entry.FileName, MissingFolders::kLeave);
  if (!folder) return folder.failure();
  const Result<LinkFound> link = ReadLinkAt(folder->fd, folder->name);
  if (!link) return link.failure();
  if (place->kind == EntryKind::kLink) {
    const Result<std::string> text = LinkText(AT_FDCWD, entry.Destname);
    if (!text) return text.failure();
    if (*text == link->text) return RestoreDecision{};
  }
  const bool replaced = mode == kOverwriteAll || mode == kMissingAndChanged ||
                        mode == kMissingOlderChanged ||
                        (mode == kMissingAndOlder && Earlier(place->mtime, link->itself.mtime));
  return replaced ? RestoreDecision{RestoreAction::kReplace, true} : RestoreDecision{};
}

// Makes the link of `entry` at its place as `existing` says.
void RestoreLink(Engine& engine, const Dateirec& entry, ExistingTarget existing, RunEventKind done,
                 RunTarget& target) {
  const Result<LinkFound> link = target.ReadSourceLink(entry);
  if (!link) {
    engine.ReportEntryFailure(RunKind::kRestore, entry, link.failure());
    return;
  }
  target.MakeLink(entry, link->text, link->itself, existing, done);
}

// Carries out `decision` for entry `index` and returns whether the entry was acted upon. A
// backup file of several names is restored on this thread, so that its other names can become
// names of the same file (RunTarget::CopyOneOfNames).
bool Act(Engine& engine, int32_t index, RestoreDecision decision, RunTarget& target) {
  if (decision.action == RestoreAction::kNone) return decision.acted;
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  const bool fresh = decision.action == RestoreAction::kNew;
  const ExistingTarget existing = fresh ? ExistingTarget::kKeep : ExistingTarget::kReplace;
  const RunEventKind done = fresh ? RunEventKind::kCopied : RunEventKind::kReplaced;
  if (entry.Link) {
    RestoreLink(engine, entry, existing, done, target);
    return decision.acted;
  }
  const std::optional<ScanFacts> facts = engine.FileList.Facts(static_cast<size_t>(index));
  if (facts && facts->source && facts->source->links > 1) {
    target.CopyOneOfNames(entry, *facts->source, existing, done);
  } else {
    target.StartCopy(entry, existing, done);
  }
  return decision.acted;
}

}  // namespace

Result<RestoreDecision> DecideRestore(const Engine& engine, const Dateirec& entry, int32_t mode) {
  if (entry.Link) return DecideLinkRestore(engine, entry, mode);
  const Result<FileState> place = ProbeFile(entry.Destname);
  if (!place) return place.failure();
  if (*place == FileState::kNoFile) return RestoreDecision{RestoreAction::kNew, true};
  switch (mode) {
    case kMissingAndOlder:
      return IfOlder(engine, entry);
    case kMissingAndChanged:
      return IfChanged(engine, entry);
    case kMissingOlderChanged: {
      // As the mode has always read: the time is looked at only when the lengths differ.
      const Result<RestoreDecision> changed = IfChanged(engine, entry);
      return !changed || changed->acted ? changed : IfOlder(engine, entry);
    }
    case kOverwriteAll:
      return RestoreDecision{RestoreAction::kReplace, true};
    default:
      return RestoreDecision{};
  }
}

namespace {

// The restore run below `root` with `step` for each entry.
bool RunSteps(Engine& engine, int32_t pause_ms, const std::string& root,
              const std::function<bool(int32_t, RunTarget&)>& step) {
  RunTarget target(engine, RunKind::kRestore, root, std::nullopt, BackupSources(engine));
  // A stick's or share's 0777 on every file is not the user's: a restore never makes files
  // world-writable because the backup could not say better.
  if (!engine.BackupTraits.permissions) target.GuessModes();
  return RunCatalogue(
      engine, RunKind::kRestore, pause_ms, [&](int32_t index) { return step(index, target); },
      [&] { return target.Conclude(); });
}

}  // namespace

bool RestoreEntry(Engine& engine, int32_t index, int32_t mode, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  const Result<RestoreDecision> decision = DecideRestore(engine, entry, mode);
  if (!decision) {
    engine.ReportEntryFailure(RunKind::kRestore, entry, decision.failure());
    return false;
  }
  return Act(engine, index, *decision, target);
}

bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms, const std::string& root) {
  return RunSteps(engine, pause_ms, root, [&](int32_t index, RunTarget& target) {
    return RestoreEntry(engine, index, mode, target);
  });
}

std::optional<RestorePlan> PlanRestore(Engine& engine, int32_t mode) {
  // Each element starts as kNone with acted false, so an entry whose decision fails below is left
  // alone by the planned run.
  RestorePlan plan(static_cast<size_t>(engine.FileCount));
  const bool complete = LookAtCatalogue(engine, [&](int32_t index) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
    const Result<RestoreDecision> decision = DecideRestore(engine, entry, mode);
    if (decision) {
      plan[static_cast<size_t>(index)] = *decision;
    } else {
      engine.ReportEntryFailure(RunKind::kRestore, entry, decision.failure());
    }
  });
  if (!complete) return std::nullopt;
  return plan;
}

bool RunPlannedRestore(Engine& engine, const RestorePlan& plan, int32_t pause_ms,
                       const std::string& root) {
  return RunSteps(engine, pause_ms, root, [&](int32_t index, RunTarget& target) {
    return Act(engine, index, plan[static_cast<size_t>(index)], target);
  });
}

}  // namespace korvisto
