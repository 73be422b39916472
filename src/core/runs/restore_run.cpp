#include "core/runs/restore_run.h"

#include <functional>

#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/time_granularity.h"

namespace korvisto {
namespace {

RestoreDecision IfOlder(const Engine& engine, const Dateirec& entry) {
  std::string scratch;
  const std::optional<FileStat> place = StatEntry(entry.Destname, Links::kFollow);
  const std::optional<FileStat> backup =
      StatEntry(engine.BackupNames.StoredPath(entry.FileName, scratch), Links::kNoFollow);
  if (place && backup && !Earlier(place->mtime, backup->mtime)) return {};
  return {RestoreAction::kReplace, true};
}

Result<RestoreDecision> IfChanged(const Engine& engine, const Dateirec& entry) {
  std::string scratch;
  const bool equal = GetFileLength(entry.Destname) ==
                     GetFileLength(engine.BackupNames.StoredPath(entry.FileName, scratch));
  if (!engine.HashCheck) return RestoreDecision{RestoreAction::kNone, equal};
  const Result<bool> same = engine.SameContent(entry);
  if (!same) return same.failure();
  if (*same) return RestoreDecision{RestoreAction::kNone, equal};
  return RestoreDecision{RestoreAction::kReplace, true};
}

// Carries out `decision` for `entry` and returns whether the entry was acted upon.
bool Act(const Dateirec& entry, RestoreDecision decision, RunTarget& target) {
  switch (decision.action) {
    case RestoreAction::kNew:
      target.StartCopy(entry, ExistingTarget::kKeep, RunEventKind::kCopied);
      break;
    case RestoreAction::kReplace:
      target.StartCopy(entry, ExistingTarget::kReplace, RunEventKind::kReplaced);
      break;
    case RestoreAction::kNone:
      break;
  }
  return decision.acted;
}

}  // namespace

Result<RestoreDecision> DecideRestore(const Engine& engine, const Dateirec& entry, int32_t mode) {
  if (!FileExists(entry.Destname)) return RestoreDecision{RestoreAction::kNew, true};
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
  // Where the backup's names are stored as they are, the backup files are read below SourceBase
  // (for a restore of one folder, that folder's copy, which the scan opened link by link); else
  // below the backup's folder, whose levels all hold stored names.
  const bool below_backup =
      engine.BackupNames.MapsNames() && engine.SourceBase.starts_with(engine.BackupNames.base());
  RunTarget target(engine, RunKind::kRestore, root, std::nullopt,
                   below_backup ? engine.BackupNames : StoredTree(engine.SourceBase, {}));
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
  return Act(entry, *decision, target);
}

bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms, const std::string& root) {
  return RunSteps(engine, pause_ms, root, [&](int32_t index, RunTarget& target) {
    return RestoreEntry(engine, index, mode, target);
  });
}

std::optional<RestorePlan> PlanRestore(Engine& engine, int32_t mode) {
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
    return Act(engine.FileList[static_cast<size_t>(index)], plan[static_cast<size_t>(index)],
               target);
  });
}

}  // namespace korvisto
