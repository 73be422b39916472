#include "core/runs/restore_run.h"

#include <functional>

#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/time_granularity.h"

namespace korvisto {
namespace {

RestoreDecision IfOlder(const Dateirec& entry) {
  const std::optional<FileStat> place = StatEntry(entry.Destname, Links::kFollow);
  const std::optional<FileStat> backup = StatEntry(entry.FileName, Links::kNoFollow);
  if (place && backup && !Earlier(place->mtime, backup->mtime)) return {};
  return {RestoreAction::kReplace, true};
}

RestoreDecision IfChanged(const Engine& engine, const Dateirec& entry) {
  const bool equal = GetFileLength(entry.Destname) == GetFileLength(entry.FileName);
  if (!engine.HashCheck || engine.SameContent(entry)) {
    return {RestoreAction::kNone, equal};
  }
  return {RestoreAction::kReplace, true};
}

// Carries out `decision` for `entry` and returns whether the entry was acted upon.
bool Act(const Dateirec& entry, RestoreDecision decision, RunTarget& target) {
  switch (decision.action) {
    case RestoreAction::kNew:
      target.Copy(entry, ExistingTarget::kKeep, RunEventKind::kCopied);
      break;
    case RestoreAction::kReplace:
      target.Copy(entry, ExistingTarget::kReplace, RunEventKind::kReplaced);
      break;
    case RestoreAction::kNone:
      break;
  }
  return decision.acted;
}

}  // namespace

RestoreDecision DecideRestore(const Engine& engine, const Dateirec& entry, int32_t mode) {
  if (!FileExists(entry.Destname)) return {RestoreAction::kNew, true};
  switch (mode) {
    case kMissingAndOlder:
      return IfOlder(entry);
    case kMissingAndChanged:
      return IfChanged(engine, entry);
    case kMissingOlderChanged: {
      // As the mode has always read: the time is looked at only when the lengths differ.
      const RestoreDecision changed = IfChanged(engine, entry);
      return changed.acted ? changed : IfOlder(entry);
    }
    case kOverwriteAll:
      return {RestoreAction::kReplace, true};
    default:
      return {};
  }
}

namespace {

// The restore run below `root` with `step` for each entry.
bool RunSteps(Engine& engine, int32_t pause_ms, const std::string& root,
              const std::function<bool(int32_t, RunTarget&)>& step) {
  RunTarget target(engine, RunKind::kRestore, root);
  return RunCatalogue(
      engine, RunKind::kRestore, pause_ms, [&](int32_t index) { return step(index, target); },
      [&] { return target.Conclude(); });
}

}  // namespace

bool RestoreEntry(Engine& engine, int32_t index, int32_t mode, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  try {
    return Act(entry, DecideRestore(engine, entry, mode), target);
  } catch (...) {
    engine.ReportEntryFailure(RunKind::kRestore, entry);
    return false;
  }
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
    try {
      plan[static_cast<size_t>(index)] = DecideRestore(engine, entry, mode);
    } catch (...) {
      engine.ReportEntryFailure(RunKind::kRestore, entry);
    }
  });
  if (!complete) return std::nullopt;
  return plan;
}

bool RunPlannedRestore(Engine& engine, const RestorePlan& plan, int32_t pause_ms,
                       const std::string& root) {
  return RunSteps(engine, pause_ms, root, [&](int32_t index, RunTarget& target) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
    try {
      return Act(entry, plan[static_cast<size_t>(index)], target);
    } catch (...) {
      engine.ReportEntryFailure(RunKind::kRestore, entry);
      return false;
    }
  });
}

}  // namespace korvisto
