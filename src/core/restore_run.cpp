/*
 * Restores files in two stages: a decision that only looks at the files, then an action that
 * copies and reports. For each entry the run first checks whether the place holds a file, then
 * applies the tests of the mode and carries out the decision. The two single-test entry points
 * share these stages but skip the check for a missing file. A decision keeps its action apart from
 * its `acted` flag, so a true result does not mean that a file was copied.
 */
#include "core/restore_run.h"

#include "core/path_utils.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

void Report(Engine& engine, const Dateirec& entry, RunEventKind kind) {
  engine.Report({.kind = kind,
                 .run = RunKind::kRestore,
                 .path = entry.FileName,
                 .other = entry.Destname,
                 .size = entry.Filelen});
}

void LogError(Engine& engine, const Dateirec& entry) {
  Report(engine, entry, RunEventKind::kError);
}

// Copies the backup file to its place and reports the copy, or the failure.
void Restore(Engine& engine, const Dateirec& entry, ExistingTarget existing) {
  // A copy that returns failure ends as an error event, and ResultCount stays as it was.
  if (!CopyFile(entry.FileName, entry.Destname, existing)) return LogError(engine, entry);
  ++engine.ResultCount;
  Report(engine, entry,
         existing == ExistingTarget::kKeep ? RunEventKind::kCopied : RunEventKind::kReplaced);
}

RestoreDecision IfOlder(const Dateirec& entry) {
  if (!(GetFileDate(entry.Destname) < entry.Filedate)) return {};
  return {RestoreAction::kReplace, true};
}

RestoreDecision IfChanged(const Engine& engine, const Dateirec& entry) {
  const bool equal = GetFileLength(entry.Destname) == GetFileLength(entry.FileName);
  // With HashCheck off, SameContent is not called and nothing is replaced; lengths of 100 and 100
  // still give `acted` true, 100 and 90 give false.
  if (!engine.HashCheck || engine.SameContent(entry)) {
    return {RestoreAction::kNone, equal};
  }
  return {RestoreAction::kReplace, true};
}

// Carries out `decision` for `entry` and returns whether the entry was acted upon.
bool Act(Engine& engine, const Dateirec& entry, RestoreDecision decision) {
  switch (decision.action) {
    case RestoreAction::kNew: {
      const std::string folder = ExtractFilePath(entry.Destname);
      if (!DirectoryExists(folder)) ForceDirectories(folder);
      Restore(engine, entry, ExistingTarget::kKeep);
      break;
    }
    case RestoreAction::kReplace:
      ClearReadOnly(entry.Destname);
      Restore(engine, entry, ExistingTarget::kReplace);
      break;
    case RestoreAction::kNone:
      break;
  }
  // The outcome of the copy plays no part: a copy that failed and was reported still counts as
  // acted upon.
  return decision.acted;
}

}  // namespace

bool RestoreIfOlder(Engine& engine, const Dateirec& entry) {
  return Act(engine, entry, IfOlder(entry));
}

bool RestoreIfChanged(Engine& engine, const Dateirec& entry) {
  return Act(engine, entry, IfChanged(engine, entry));
}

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
      // With HashCheck off, equal lengths end the decision here even if the place is older;
      // differing lengths leave it to the time.
      return changed.acted ? changed : IfOlder(entry);
    }
    case kOverwriteAll:
      return {RestoreAction::kReplace, true};
    default:
      return {};
  }
}

bool RestoreEntry(Engine& engine, int32_t index, int32_t mode) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  try {
    return Act(engine, entry, DecideRestore(engine, entry, mode));
  } catch (...) {
    // An exception from deciding or acting becomes an error event here, and the false result means
    // no pause after this entry.
    LogError(engine, entry);
    return false;
  }
}

bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms) {
  return RunCatalogue(engine, RunKind::kRestore, pause_ms,
                      [&engine, mode](int32_t index) { return RestoreEntry(engine, index, mode); });
}

}  // namespace korvisto
