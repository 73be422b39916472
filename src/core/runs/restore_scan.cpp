#include "core/runs/restore_scan.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/config/version_keeping.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/target_folder.h"
#include "core/platform/user_folders.h"
#include "core/runs/past_state.h"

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

// The entry callback of the whole-backup scan (CollectRestoreFiles). Returns !AbortRun.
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

// The entry callback of the selective scan (CollectFolderRestoreFiles). Returns !AbortRun.
bool AddFolderRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec) {
  if (!IsCopyTempName(rec.Name)) {
    engine.AppendFile(path, rec, [&engine](const std::string& folder) {
      return engine.TargetBase + folder.substr(engine.SourceBase.size());
    });
  }
  return !engine.AbortRun;
}

}  // namespace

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

std::string CollectPastStateFiles(Engine& engine, const std::string& target,
                                  const std::string& source, TDateTime moment,
                                  const std::string& root) {
  const std::string versions = VersionsFolderPath(engine.settings().Versionen, HomeFolder());
  if (versions.empty()) return "Versions are off, so no earlier state can be told.";
  const bool whole = source.empty();
  const std::optional<VersionPlaces> places =
      whole ? std::optional(VersionPlaces{versions, target, "", ""})
            : VersionPlacesOf(versions, target, engine.IgnorePrefix, source);
  if (!places) return "No place in the backup stands for " + source + ".";
  engine.Report({.kind = RunEventKind::kRestoreSearch,
                 .path = whole ? target : source,
                 .text = MomentText(moment)});
  const PastState state = StateAt(*places, moment);
  for (const UnreadPlace& place : state.unread) {
    engine.Report(
        {.kind = RunEventKind::kFolderUnreadable, .path = place.path, .reason = place.reason});
  }
  if (state.outcome != StateOutcome::kTold) return StateRefusalText(state);
  engine.SourceBase = state.mirror_names.base();
  engine.TargetBase = IncludeTrailingPathDelimiter(whole ? root : BelowRoot(root, source));
  engine.VersionNames = state.version_names;
  // The files of one folder that lie in one tree share a folder pair.
  std::string read_folder, mirror_folder;
  std::optional<Catalogue::FolderIndex> pair;
  for (const PastFile& file : state.files) {
    const std::string content = state.Content(file);
    const std::string mirror = state.Mirror(file);
    if (whole && std::ranges::any_of(engine.ExcludedFolders, [&](const std::string& excluded) {
          return StartsWith(mirror, excluded);
        })) {
      continue;
    }
    // Content, mirror and source end in the same name.
    const size_t name_at = content.rfind('/') + 1;
    const std::string_view name = std::string_view(content).substr(name_at);
    const std::string_view folder = std::string_view(content).substr(0, name_at);
    const std::string_view of_mirror =
        std::string_view(mirror).substr(0, mirror.size() - name.size());
    if (!pair || folder != read_folder || of_mirror != mirror_folder) {
      read_folder = folder;
      mirror_folder = of_mirror;
      std::string place;
      if (whole) {
        place = MapToRestorePath(engine.SourceBase, engine.TargetBase, engine.IgnorePrefix,
                                 mirror_folder, DirectoryExists);
      } else {
        place = BelowRoot(root, state.Source(file));
        place.resize(place.size() - name.size());
      }
      pair = engine.FileList.AddFolder(read_folder, place);
    }
    engine.AppendEntry(*pair, name, file.modified, file.size, file.kind);
  }
  return "";
}

}  // namespace korvisto
