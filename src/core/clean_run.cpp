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
  const std::string& source_place = engine.FileList[static_cast<size_t>(index)].Destname;
  switch (ProbeFile(source_place)) {
    case FileState::kFile:
      return false;
    case FileState::kUnknown:
      // A source that cannot be looked at may well be there: its backup file is kept.
      engine.RunMessages.Add("Error at: " + backup_file);
      return false;
    case FileState::kNoFile:
      break;
  }
  try {
    ClearReadOnly(backup_file);
    if (!DeleteFile(backup_file)) {
      engine.RunMessages.Add("Error at: " + backup_file);
    } else {
      ++engine.ResultCount;
      engine.RunMessages.Add("Deleted: " + backup_file);
    }
  } catch (...) {
    engine.RunMessages.Add("Error at: " + backup_file);
  }
  return true;
}

void RunClean(Engine& engine, int32_t pause_ms) {
  engine.AddTimestamped(": Start Delete/Clear Run");
  engine.ResultCount = 0;
  if (!RunCatalogue(engine, pause_ms,
                    [&engine](int32_t index) { return CleanEntry(engine, index); }))
    return;
  engine.AddTimestamped(": Finish Delete/Clear Run " + std::to_string(engine.ResultCount) +
                        " Files were deleted");
}

void CleanProgress(Engine& engine) {
  Host& host = engine.host();
  host.SetCaption("Examine file " + std::to_string(engine.FileIndex) + " of " +
                  std::to_string(engine.FileCount) + ".");
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption("Cleaning finished " + std::to_string(engine.ResultCount) + " of " +
                  std::to_string(engine.FileIndex) + " files deleted");
}

}  // namespace korvisto
