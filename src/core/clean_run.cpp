#include "core/clean_run.h"

#include "core/path_utils.h"
#include "core/platform/file_copy.h"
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

bool IsCopyLeftover(const Dateirec& entry) {
  return IsCopyTempName(entry.FileName.substr(ExtractFilePath(entry.FileName).size()));
}

bool CleanEntry(Engine& engine, int32_t index, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  if (!IsCopyLeftover(entry)) {
    const FileProbe source = ProbeFile(entry.Destname);
    switch (source.state) {
      case FileState::kFile:
        return false;
      case FileState::kUnknown:
        // A source that cannot be looked at may well be there: its backup file is kept.
        engine.Report({.kind = RunEventKind::kError,
                       .run = RunKind::kClean,
                       .path = entry.FileName,
                       .reason = Failure::System(source.error)});
        return false;
      case FileState::kNoFile:
        break;
    }
  }
  target.Delete(entry.FileName);
  return true;
}

std::vector<int32_t> FilesToClean(const Engine& engine) {
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    if (IsCopyLeftover(entry) || ProbeFile(entry.Destname).state == FileState::kNoFile) {
      indices.push_back(i);
    }
  }
  return indices;
}

bool RunClean(Engine& engine, int32_t pause_ms) {
  engine.ResultCount = 0;
  RunTarget target(engine, RunKind::kClean, engine.SourceBase);
  return RunCatalogue(engine, RunKind::kClean, pause_ms,
                      [&](int32_t index) { return CleanEntry(engine, index, target); });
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
