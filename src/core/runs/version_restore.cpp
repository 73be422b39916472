#include "core/runs/version_restore.h"

#include <fcntl.h>

#include <algorithm>
#include <exception>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/base/stored_names.h"
#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/link_way.h"
#include "core/platform/target_folder.h"
#include "core/platform/user_folders.h"
#include "core/platform/version_folder.h"
#include "core/runs/backup_run.h"
#include "core/runs/commands.h"
#include "core/runs/run_target.h"
#include "core/runs/versions.h"
#include "core/scan/content_hash.h"

namespace korvisto {
namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder `folder` with how its file system stores names.
StoredTree StoredTreeOf(const std::string& folder) {
  return StoredTree(IncludeTrailingPathDelimiter(folder), FolderNameRules(folder));
}

// The versions folder and the mirror of `places`, each with how it stores names.
struct StoredPlaces {
  StoredTree versions;
  StoredTree target;
};

StoredPlaces StoredPlacesOf(const VersionPlaces& places) {
  return {StoredTreeOf(places.versions), StoredTreeOf(places.target)};
}

// How the mirror's copy `copy` stands to the kept file `kept` stored at `stored`. A version made
// by a hard link keeps the time of the copy it was, so an equal time settles it without reading;
// a copy on a file system with coarser times is read.
MirrorCopy CompareWithMirror(const StoredTree& target, const std::string& copy,
                             const std::string& stored, const FileStat& kept) {
  TargetFolder mirror(target.base(), LinksBelowBase::kRefuse, target.rules());
  const std::optional<FileStat> entry = mirror.Look(copy);
  if (!entry) return MirrorCopy::kMissing;
  if (entry->kind != EntryKind::kFile || entry->size != kept.size) return MirrorCopy::kDiffers;
  if (SameTime(entry->mtime, kept.mtime)) return MirrorCopy::kSame;
  // A file that cannot be read is not one shown as the same.
  std::string scratch;
  const Result<std::string> kept_digest = HashFile(stored);
  const Result<std::string> copy_digest = HashFile(target.StoredPath(copy, scratch));
  return kept_digest && copy_digest && *kept_digest == *copy_digest ? MirrorCopy::kSame
                                                                    : MirrorCopy::kDiffers;
}

KeptVersion VersionOf(const VersionPlaces& places, const StoredPlaces& stored,
                      const std::string& stamp, const std::string& below, const FileStat& kept) {
  const std::string path =
      IncludeTrailingPathDelimiter(places.versions) + stamp + places.below_target + below;
  const std::string copy =
      IncludeTrailingPathDelimiter(places.target) + (places.below_target + below).substr(1);
  std::string scratch;
  const std::string stored_path = stored.versions.StoredPath(path, scratch);
  return {
      .stamp = stamp,
      .source = places.source + below,
      .path = path,
      .stored = stored_path,
      .copy = copy,
      .size = kept.size,
      .modified = TimespecToDateTime(kept.mtime),
      .mirror = CompareWithMirror(stored.target, copy, stored_path, kept),
  };
}

// Appends the versions of the files below the kept folder `folder` (path `below` under the
// version's place; both by source names), by path, links not followed.
void AddFolderVersions(const VersionPlaces& places, const StoredPlaces& stored,
                       const std::string& stamp, const std::string& folder,
                       const std::string& below, std::vector<KeptVersion>& versions) {
  std::string scratch;
  FolderContents contents = ReadFolder(
      AT_FDCWD, stored.versions.StoredPath(folder, scratch),
      [](std::string_view name) { return !IsCopyTempName(std::string(name)); }, Links::kNoFollow);
  const NameRules& rules = stored.versions.rules();
  // Read by their source names; a name stored for none is no version the program kept.
  const auto source_name = [&rules](std::string& name) {
    if (!IsStoredName(name, rules)) return false;
    name = SourceName(name, rules);
    return true;
  };
  std::erase_if(contents.files,
                [&](FolderContents::File& file) { return !source_name(file.name); });
  std::erase_if(contents.folders,
                [&](FolderContents::Folder& sub) { return !source_name(sub.name); });
  std::ranges::sort(contents.files, {}, &FolderContents::File::name);
  std::ranges::sort(contents.folders, {}, &FolderContents::Folder::name);
  for (const FolderContents::File& file : contents.files) {
    versions.push_back(VersionOf(places, stored, stamp, below + "/" + file.name, file.stat));
  }
  for (const FolderContents::Folder& sub : contents.folders) {
    AddFolderVersions(places, stored, stamp, folder + "/" + sub.name, below + "/" + sub.name,
                      versions);
  }
}

// Backs the source file of `version` up into the mirror when the last backup has not seen it as
// it is now, so that the copy which the version then replaces is the current file. Returns
// whether that succeeded (nothing to do counts as success).
bool BackUpCurrentFile(Engine& engine, const std::string& target, const KeptVersion& version) {
  const std::optional<FileStat> source = LookAtSource(version.source);
  if (!source || source->kind != EntryKind::kFile) return true;
  RunTarget mirror(engine, RunKind::kBackup, target,
                   VersionKeepingOf(engine.settings(), Now(), HomeFolder()));
  const std::optional<FileStat> copy = mirror.Look(version.copy);
  const BackupAction action = DecideBackup(source, copy, mirror.Granularity());
  if (action != BackupAction::kCopy && action != BackupAction::kReplace) return true;
  const bool copied =
      mirror.Copy({version.source, version.copy, 0, source->size}, ExistingTarget::kReplace,
                  copy ? RunEventKind::kReplaced : RunEventKind::kCopied, source);
  return mirror.Conclude() && copied;
}

// The versions folder, below which a version is read without following any link, with how it
// stores names.
StoredTree VersionsFolderOf(const Engine& engine) {
  return StoredTreeOf(VersionsFolderPath(engine.settings().Versionen, HomeFolder()));
}

// Copies `version` over its copy in the mirror as a backup would, the copy there kept first as a
// version of this moment. Returns whether all of it reached the disk.
bool MirrorFollows(Engine& engine, const std::string& target, const KeptVersion& version) {
  RunTarget mirror(engine, RunKind::kBackup, target,
                   VersionKeepingOf(engine.settings(), Now(), HomeFolder()),
                   VersionsFolderOf(engine));
  const bool had_copy = mirror.Look(version.copy).has_value();
  const bool copied =
      mirror.Copy({version.path, version.copy, 0, version.size}, ExistingTarget::kReplace,
                  had_copy ? RunEventKind::kReplaced : RunEventKind::kCopied);
  return mirror.Conclude() && copied;
}

}  // namespace

std::optional<VersionPlaces> VersionPlacesOf(const std::string& versions, const std::string& target,
                                             const std::string& ignore_prefix,
                                             const std::string& source) {
  const std::string base = IncludeTrailingPathDelimiter(target);
  std::string source_path = source;
  while (source_path.size() > 1 && source_path.ends_with('/')) source_path.pop_back();
  const std::optional<std::vector<std::string>> names =
      NamesBelow(base, MapToBackupPath(source_path, base, ignore_prefix));
  if (!names || names->empty()) return std::nullopt;
  VersionPlaces places{versions, target, source_path, ""};
  for (const std::string& name : *names) places.below_target += "/" + name;
  return places;
}

std::vector<KeptVersion> ListKeptVersions(const VersionPlaces& places) {
  std::vector<KeptVersion> versions;
  const StoredPlaces stored = StoredPlacesOf(places);
  TargetFolder folders(places.versions, LinksBelowBase::kRefuse, stored.versions.rules());
  const Result<std::vector<RunFolder>> runs = ListRunFolders(places.versions);
  if (!runs) return versions;
  for (const RunFolder& run : *runs) {
    const std::string place =
        IncludeTrailingPathDelimiter(places.versions) + run.name + places.below_target;
    const std::optional<FileStat> kept = folders.Look(place);
    if (!kept) continue;
    if (kept->kind == EntryKind::kFile) {
      versions.push_back(VersionOf(places, stored, run.name, "", *kept));
    } else if (kept->kind == EntryKind::kFolder) {
      AddFolderVersions(places, stored, run.name, place, "", versions);
    }
  }
  return versions;
}

FoundVersion FindKeptVersion(const VersionPlaces& places, const std::string& stamp) {
  const StoredPlaces stored = StoredPlacesOf(places);
  TargetFolder folders(places.versions, LinksBelowBase::kRefuse, stored.versions.rules());
  const std::string place =
      IncludeTrailingPathDelimiter(places.versions) + stamp + places.below_target;
  const Result<std::optional<FileStat>> kept = folders.LookTelling(place);
  if (!kept) {
    return {.version = std::nullopt,
            .through_link = kept.failure().kind == Failure::Kind::kLinkOnTheWay};
  }
  if (!*kept || (*kept)->kind != EntryKind::kFile) return {};
  return {.version = VersionOf(places, stored, stamp, "", **kept), .through_link = false};
}

Result<std::string> ReadOnlyCopy(const KeptVersion& version, const std::string& folder) {
  const std::string into = IncludeTrailingPathDelimiter(folder) + version.stamp;
  if (Status made = MakeFolders(into, 0700); !made.ok()) {
    return Failure::System(made.failure().error, into);
  }
  const std::string copy = into + "/" + ExtractFileName(version.source);
  Status done = CopyFile(version.stored, copy, ExistingTarget::kReplace);
  if (done.ok()) done = MakeReadOnly(copy);
  if (!done.ok()) {
    Failure failure = done.failure();
    if (failure.path.empty()) failure.path = copy;
    return failure;
  }
  return copy;
}

VersionRestoreOutcome RestoreKeptVersion(Engine& engine, const std::string& target,
                                         const KeptVersion& version, const std::string& root,
                                         const std::string& place) {
  RunLock lock;
  if (const std::optional<CommandOutcome> refused =
          TakeRunLock(engine, target, RunFolders::kTargetAndVersions, lock)) {
    return *refused == CommandOutcome::kBusy ? VersionRestoreOutcome::kBusy
                                             : VersionRestoreOutcome::kNotRun;
  }
  ProbeBackupFolder(engine, target, RunKind::kRestore);
  // Back at its source place, the version is what the next backup must find in the mirror: else
  // the rejected content, newer there, would stay the only copy the backup holds. The mirror
  // follows first, keeping the current file as a version, so that a stop between the steps
  // loses nothing.
  if (place == version.source &&
      (!BackUpCurrentFile(engine, target, version) || !MirrorFollows(engine, target, version))) {
    return VersionRestoreOutcome::kFailed;
  }
  RunTarget restore(engine, RunKind::kRestore, root, std::nullopt, VersionsFolderOf(engine));
  const Dateirec entry{version.path, place, 0, version.size};
  const Result<std::optional<FileStat>> there = restore.LookTelling(place);
  if (!there) {
    engine.ReportEntryFailure(RunKind::kRestore, entry, there.failure());
    return VersionRestoreOutcome::kFailed;
  }
  const bool copied = restore.Copy(entry, ExistingTarget::kReplace,
                                   *there ? RunEventKind::kReplaced : RunEventKind::kCopied);
  const bool on_disk = restore.Conclude();
  return copied && on_disk ? VersionRestoreOutcome::kRestored : VersionRestoreOutcome::kFailed;
}

}  // namespace korvisto
