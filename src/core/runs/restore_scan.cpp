#include "core/runs/restore_scan.h"

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/target_folder.h"

namespace korvisto {
namespace {

// A walk of the backup: no link is followed, each name is read as its source name, and what the
// walk reports goes to the log.
WalkRules BackupWalk(Engine& engine) {
  return {.links = Links::kNoFollow,
          .passed_over = {},
          .report = [&engine](const RunEvent& event) { engine.Report(event); },
          .copies = nullptr,
          .stored = &engine.BackupNames};
}

}  // namespace

bool AddRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec,
                     CopyLeftovers leftovers) {
  const bool go_on = !engine.AbortRun;
  if (leftovers == CopyLeftovers::kPassOver && IsCopyTempName(rec.Name)) return go_on;
  for (const std::string& excluded : engine.ExcludedFolders) {
    if (StartsWith(path, excluded)) return go_on;
  }
  // The prefixed place is probed by its folder part, the same for every file of a folder.
  engine.AppendFile(path, rec, [&engine](const std::string& folder) {
    return MapToRestorePath(engine.SourceBase, engine.TargetBase, engine.IgnorePrefix, folder,
                            DirectoryExists);
  });
  return go_on;
}

void CollectRestoreFiles(Engine& engine, const std::string& backup, const std::string& root,
                         CopyLeftovers leftovers) {
  if (backup.empty()) return;
  engine.Report({.kind = RunEventKind::kRestoreSearch, .path = backup});
  engine.TargetBase = IncludeTrailingPathDelimiter(root);
  engine.SourceBase = IncludeTrailingPathDelimiter(backup);
  engine.WalkFolder(backup, "*.*", BackupWalk(engine),
                    [&engine, leftovers](const std::string& path, const SearchRec& rec) {
                      return AddRestoreEntry(engine, path, rec, leftovers);
                    });
}

bool AddFolderRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec) {
  if (!IsCopyTempName(rec.Name)) {
    engine.AppendFile(path, rec, [&engine](const std::string& folder) {
      return engine.TargetBase + folder.substr(engine.SourceBase.size());
    });
  }
  return !engine.AbortRun;
}

void CollectFolderRestoreFiles(Engine& engine, const std::string& backup, const std::string& folder,
                               const std::string& root) {
  engine.Report({.kind = RunEventKind::kRestoreSearch, .path = folder});
  if (folder.empty()) return;
  engine.TargetBase = IncludeTrailingPathDelimiter(BelowRoot(root, folder));
  engine.SourceBase = MapToBackupPath(IncludeTrailingPathDelimiter(folder),
                                      IncludeTrailingPathDelimiter(backup), engine.IgnorePrefix);
  // The walk follows a link at its start, so the levels from the backup folder down to the
  // folder's place are opened first as every folder inside the backup is: a link planted there
  // by the owner of a part of the backup must not lead the restore to what it points to.
  TargetFolder backup_folders(backup, LinksBelowBase::kRefuse, engine.BackupTraits.names);
  if (const Result<int> opened = backup_folders.OpenFolder(engine.SourceBase);
      !opened && opened.failure().kind == Failure::Kind::kLinkOnTheWay) {
    engine.Report({.kind = RunEventKind::kFolderUnreadable,
                   .path = engine.SourceBase.substr(0, engine.SourceBase.size() - 1),
                   .reason = opened.failure()});
    return;
  }
  engine.WalkFolder(engine.SourceBase, "*.*", BackupWalk(engine),
                    [&engine](const std::string& path, const SearchRec& rec) {
                      return AddFolderRestoreEntry(engine, path, rec);
                    });
}

}  // namespace korvisto
