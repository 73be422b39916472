/*
 * Deletes backup files whose source place is empty, working on the file list in the engine, where
 * FileName is the backup file and Destname its source place. CleanRootProblem checks the root from
 * which those source places are derived. GuardMissingSources takes entries out of a filled list,
 * so it has an effect on a run only when called before RunClean. RunClean then hands the indices
 * to CleanEntry, while CleanProgress shows the shared counters.
 */
#include "core/clean_run.h"

#include <algorithm>

#include "core/config_schema.h"
#include "core/dir_scan.h"
#include "core/path_map.h"
#include "core/path_utils.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {

std::optional<std::string> CleanRootProblem(const std::string& root) {
  if (Trim(root).empty()) return "No root folder is given for the source files.";
  if (!StartsWith(root, "/")) {
    return "The root folder " + root + " is not an absolute path.";
  }
  if (!DirectoryExists(root)) return "The root folder " + root + " does not exist.";
  return std::nullopt;
}

namespace {

// Why the source folder `folder` may not be trusted to tell which backup files are gone: 0 when
// it holds a file, else the error that opening it gives (0 for a folder without any file).
std::optional<int> UntrustedSource(Engine& engine, const std::string& folder) {
  // An empty optional means that a file was found and the folder needs no guard. The value 0 still
  // counts as a result: the folder opens but holds no file, as an unmounted mount point would.
  if (const int error = FolderOpenError(folder); error != 0) return error;
  bool has_file = false;
  ScanTree(folder, "*.*", 0, engine.host(), [&](const std::string&, const SearchRec&) {
    has_file = true;
    return false;
  });
  if (has_file) return std::nullopt;
  return 0;
}

}  // namespace

void GuardMissingSources(Engine& engine, const JobList& jobs, const std::string& backup,
                         const std::string& root, const std::string& home) {
  std::vector<std::string> guarded;
  for (int row = 1; row < jobs.RowCount(); ++row) {
    if (Trim(jobs.Cell(kExcludeColumn, row)) == schema::verzeichnisse::kAusschlussYes) continue;
    const std::optional<std::string> folder = JobFolderPath(jobs.Cell(kFolderColumn, row), home);
    if (!folder) continue;
    const std::string source = BelowRoot(root, *folder);
    const std::optional<int> error = UntrustedSource(engine, source);
    if (!error) continue;
    // The trailing delimiter keeps the prefix test to whole folder names: "/b/doc/" covers
    // "/b/doc/x" but not "/b/docs/x".
    guarded.push_back(MapToBackupPath(IncludeTrailingPathDelimiter(*folder),
                                      IncludeTrailingPathDelimiter(backup), engine.IgnorePrefix));
    engine.Report({.kind = RunEventKind::kCleanGuarded,
                   .run = RunKind::kClean,
                   .path = source,
                   .other = guarded.back(),
                   .error = *error});
  }
  if (guarded.empty()) return;
  const auto is_guarded = [&](const Dateirec& entry) {
    return std::ranges::any_of(
        guarded, [&](const std::string& place) { return StartsWith(entry.FileName, place); });
  };
  // FileCount must take the new count, because the loops over the list use it as their bound.
  engine.FileCount = static_cast<int32_t>(
      engine.FileList.RemoveIf(static_cast<size_t>(engine.FileCount), is_guarded));
}

bool CleanEntry(Engine& engine, int32_t index) {
  const Dateirec entry = engine.FileList[static_cast<size_t>(index)];
  const std::string& backup_file = entry.FileName;
  // The source is probed again right before the deletion, so a file that came back since the list
  // was built keeps its backup.
  switch (ProbeFile(entry.Destname)) {
    case FileState::kFile:
      return false;
    case FileState::kUnknown:
      // A source that cannot be looked at may well be there: its backup file is kept.
      engine.Report({.kind = RunEventKind::kError, .run = RunKind::kClean, .path = backup_file});
      return false;
    case FileState::kNoFile:
      break;
  }
  try {
    // An exception from either step lands in the catch below and is reported for this file, so the
    // run can go on.
    ClearReadOnly(backup_file);
    if (!DeleteFile(backup_file)) {
      engine.Report({.kind = RunEventKind::kError, .run = RunKind::kClean, .path = backup_file});
    } else {
      ++engine.ResultCount;
      engine.Report({.kind = RunEventKind::kDeleted, .run = RunKind::kClean, .path = backup_file});
    }
  } catch (...) {
    engine.Report({.kind = RunEventKind::kError, .run = RunKind::kClean, .path = backup_file});
  }
  // True also after a failed deletion: the result tells that the source was missing, not that the
  // backup file is gone.
  return true;
}

// Applies the same test as CleanEntry without deleting: a source in state kUnknown is left out.
// The indices hold only until the list changes.
std::vector<int32_t> FilesToClean(const Engine& engine) {
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < engine.FileCount; ++i) {
    if (ProbeFile(engine.FileList[static_cast<size_t>(i)].Destname) == FileState::kNoFile) {
      indices.push_back(i);
    }
  }
  return indices;
}

bool RunClean(Engine& engine, int32_t pause_ms) {
  engine.ResultCount = 0;
  return RunCatalogue(engine, RunKind::kClean, pause_ms,
                      [&engine](int32_t index) { return CleanEntry(engine, index); });
}

void CleanProgress(Engine& engine) {
  Host& host = engine.host();
  host.SetCaption("Examine file " + std::to_string(engine.FileIndex) + " of " +
                  std::to_string(engine.FileCount) + ".");
  // With an empty list both numbers are 0, so the first tick already shows the final caption.
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption("Cleaning finished " + std::to_string(engine.ResultCount) + " of " +
                  std::to_string(engine.FileIndex) + " files deleted" + ErrorsNote(engine.Tally));
}

}  // namespace korvisto
