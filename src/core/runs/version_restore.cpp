#include "core/runs/version_restore.h"

#include <fcntl.h>

#include <algorithm>
#include <exception>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"
#include "core/platform/link_way.h"
#include "core/platform/target_folder.h"
#include "core/platform/user_folders.h"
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

// How the mirror's copy at `copy` stands to the kept file `kept` at `path`. A version made by
// a hard link keeps the time of the copy it was, so an equal time settles it without reading;
// a copy on a file system with coarser times is read.
MirrorCopy CompareWithMirror(const std::string& target, const std::string& copy,
                             const std::string& path, const FileStat& kept) {
  TargetFolder mirror(target);
  const std::optional<FileStat> entry = mirror.Look(copy);
  if (!entry) return MirrorCopy::kMissing;
  if (entry->kind != EntryKind::kFile || entry->size != kept.size) return MirrorCopy::kDiffers;
  if (SameTime(entry->mtime, kept.mtime)) return MirrorCopy::kSame;
  // A file that cannot be read is not one shown as the same.
  const Result<std::string> kept_digest = HashFile(path);
  const Result<std::string> copy_digest = HashFile(copy);
  return kept_digest && copy_digest && *kept_digest == *copy_digest ? MirrorCopy::kSame
                                                                    : MirrorCopy::kDiffers;
}

KeptVersion VersionOf(const VersionPlaces& places, const std::string& stamp,
                      const std::string& below, const FileStat& kept) {
  const std::string path =
      IncludeTrailingPathDelimiter(places.versions) + stamp + places.below_target + below;
  const std::string copy =
      IncludeTrailingPathDelimiter(places.target) + (places.below_target + below).substr(1);
  return {
      .stamp = stamp,
      .source = places.source + below,
      .path = path,
      .copy = copy,
      .size = kept.size,
      .modified = TimespecToDateTime(kept.mtime),
      .mirror = CompareWithMirror(places.target, copy, path, kept),
  };
}

// Appends the versions of the files below the kept folder `folder` (path `below` under the
// version's place), by path, links not followed.
void AddFolderVersions(const VersionPlaces& places, const std::string& stamp,
                       const std::string& folder, const std::string& below,
                       std::vector<KeptVersion>& versions) {
  FolderContents contents = ReadFolder(
      AT_FDCWD, folder, [](std::string_view name) { return !IsCopyTempName(std::string(name)); },
      Links::kNoFollow);
  std::ranges::sort(contents.files, {}, &FolderContents::File::name);
  std::ranges::sort(contents.folders, {}, &FolderContents::Folder::name);
  for (const FolderContents::File& file : contents.files) {
    versions.push_back(VersionOf(places, stamp, below + "/" + file.name, file.stat));
  }
  for (const FolderContents::Folder& sub : contents.folders) {
    AddFolderVersions(places, stamp, folder + "/" + sub.name, below + "/" + sub.name, versions);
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

// The versions folder, below which a version is read without following any link.
std::string VersionsFolderOf(const Engine& engine) {
  return VersionsFolderPath(engine.settings().Versionen, HomeFolder());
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
  TargetFolder folders(places.versions);
  for (const RunFolder& run : ListRunFolders(places.versions)) {
    const std::string place =
        IncludeTrailingPathDelimiter(places.versions) + run.name + places.below_target;
    const std::optional<FileStat> kept = folders.Look(place);
    if (!kept) continue;
    if (kept->kind == EntryKind::kFile) {
      versions.push_back(VersionOf(places, run.name, "", *kept));
    } else if (kept->kind == EntryKind::kFolder) {
      AddFolderVersions(places, run.name, place, "", versions);
    }
  }
  return versions;
}

FoundVersion FindKeptVersion(const VersionPlaces& places, const std::string& stamp) {
  TargetFolder folders(places.versions);
  const std::string place =
      IncludeTrailingPathDelimiter(places.versions) + stamp + places.below_target;
  const Result<std::optional<FileStat>> kept = folders.LookTelling(place);
  if (!kept) {
    return {.version = std::nullopt,
            .through_link = kept.failure().kind == Failure::Kind::kLinkOnTheWay};
  }
  if (!*kept || (*kept)->kind != EntryKind::kFile) return {};
  return {.version = VersionOf(places, stamp, "", **kept), .through_link = false};
}

Result<std::string> ReadOnlyCopy(const KeptVersion& version, const std::string& folder) {
  const std::string into = IncludeTrailingPathDelimiter(folder) + version.stamp;
  if (Status made = MakeFolders(into, 0700)) return Failure::System(made->error, into);
  const std::string copy = into + "/" + version.source.substr(version.source.rfind('/') + 1);
  Status done = CopyFile(version.path, copy, ExistingTarget::kReplace);
  if (!done) done = MakeReadOnly(copy);
  if (done) {
    if (done->path.empty()) done->path = copy;
    return *done;
  }
  return copy;
}

VersionRestoreOutcome RestoreKeptVersion(Engine& engine, const std::string& target,
                                         const KeptVersion& version, const std::string& root,
                                         const std::string& place) {
  RunLock lock;
  if (TakeRunLock(engine, target, RunFolders::kTargetAndVersions, lock)) {
    return VersionRestoreOutcome::kNotRun;
  }
  // Back at its source place, the version is what the next backup must find in the mirror: else
  // the rejected content, newer there, would stay the only copy the backup holds. The mirror
  // follows first, keeping the current file as a version, so that a stop between the steps
  // loses nothing.
  if (place == version.source &&
      (!BackUpCurrentFile(engine, target, version) || !MirrorFollows(engine, target, version))) {
    return VersionRestoreOutcome::kFailed;
  }
  RunTarget restore(engine, RunKind::kRestore, root, std::nullopt, VersionsFolderOf(engine));
  const bool replace = restore.Look(place).has_value();
  const bool copied = restore.Copy({version.path, place, 0, version.size}, ExistingTarget::kReplace,
                                   replace ? RunEventKind::kReplaced : RunEventKind::kCopied);
  const bool on_disk = restore.Conclude();
  return copied && on_disk ? VersionRestoreOutcome::kRestored : VersionRestoreOutcome::kFailed;
}

}  // namespace korvisto
