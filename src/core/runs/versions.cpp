#include "core/runs/versions.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "core/base/path_utils.h"
#include "core/platform/file_system.h"
#include "core/platform/version_folder.h"
#include "core/runs/engine.h"

namespace korvisto {

Result<std::vector<RunFolder>> ListRunFolders(const std::string& versions) {
  const FolderContents contents = ReadFolder(
      AT_FDCWD, IncludeTrailingPathDelimiter(versions), [](std::string_view) { return false; },
      Links::kNoFollow);
  std::vector<RunFolder> runs;
  if (IsSystemError(contents.failure, ENOENT)) return runs;
  if (!contents.failure.ok()) return contents.failure.failure();
  for (const FolderContents::Folder& folder : contents.folders) {
    if (const std::optional<TDateTime> start = ParseRunStamp(folder.name)) {
      runs.push_back({folder.name, *start});
    }
  }
  std::ranges::sort(runs, {}, &RunFolder::name);
  return runs;
}

bool PruneVersions(Engine& engine, const VersionKeeping& keeping) {
  // Whatever the settings say, the folder of this run, whose stamp lies less than a second
  // before its start, stays with the versions it has just kept.
  const TDateTime limit = keeping.start - std::max(keeping.days, 1);
  const std::string own = RunStamp(keeping.start);
  bool all = true;
  const auto report = [&](const std::string& path, const Status& removed) {
    if (!removed.ok()) {
      engine.Report({.kind = RunEventKind::kError,
                     .run = RunKind::kBackup,
                     .path = path,
                     .reason = removed.failure()});
      all = false;
    }
  };
  const Result<std::vector<RunFolder>> runs = ListRunFolders(keeping.folder);
  report(keeping.folder, runs.status());
  if (!runs) return false;
  for (const RunFolder& run : *runs) {
    const std::string path = IncludeTrailingPathDelimiter(keeping.folder) + run.name;
    if (run.start >= limit) {
      // Copies that a kill cut off in earlier runs: no version, and nothing will finish them.
      if (run.name < own) report(path, RemoveCopyLeftovers(path));
      continue;
    }
    const Status removed = RemoveFolderTree(keeping.folder, run.name);
    report(path, removed);
    if (removed.ok()) {
      engine.Report({.kind = RunEventKind::kVersionsPruned, .run = RunKind::kBackup, .path = path});
    }
  }
  return all;
}

}  // namespace korvisto
