#include "core/clean_run.h"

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

bool CleanEntry(Engine& engine, int32_t index) {
  const std::string& backup_file = engine.FileList[static_cast<size_t>(index)].FileName;
  switch (ProbeFile(engine.FileList[static_cast<size_t>(index)].Destname)) {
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
  return true;
}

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
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption("Cleaning finished " + std::to_string(engine.ResultCount) + " of " +
                  std::to_string(engine.FileIndex) + " files deleted" + ErrorsNote(engine.Tally));
}

}  // namespace korvisto
