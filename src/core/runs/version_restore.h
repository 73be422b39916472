// The kept versions of one source file or folder (versions.h) as korvisto-cli and the versions
// window list them, and the step that writes one of them back: to its own place, the mirror and
// the current file following so that nothing is lost, or to a file elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/runs/engine.h"

namespace korvisto {

// Where the versions of one source file or folder lie.
struct VersionPlaces {
  std::string versions;  // the versions folder
  std::string target;    // the target folder, where the mirror lies
  std::string source;    // the source file or folder, absolute
  // The path of the source's copy below the target folder, "/" and names ("/home/anna/a.txt"):
  // its versions lie at the same path below each run folder.
  std::string below_target;
};

// The places of the versions of `source` with the versions folder `versions`, the target folder
// `target` and the ignore prefix `ignore_prefix` (as MapToBackupPath maps the source); nullopt
// when no place in the backup stands for `source`.
std::optional<VersionPlaces> VersionPlacesOf(const std::string& versions, const std::string& target,
                                             const std::string& ignore_prefix,
                                             const std::string& source);

// How the mirror's copy of a source file stands to one of its kept versions.
enum class MirrorCopy {
  kSame,     // same length, and the same modification time or the same content
  kDiffers,  // another length or content, or no regular file
  kMissing,  // nothing at the copy's place
};

// One kept version of one source file.
struct KeptVersion {
  std::string stamp;   // the run that kept it (RunStamp)
  std::string source;  // the source file it is a version of
  std::string path;    // the kept file: VERSIONS/<stamp>/<below target>, by source names
  std::string stored;  // `path` as it lies on disk, its names stored as the versions folder stores
                       // them (stored_names.h); `path` itself where nothing is mapped
  std::string copy;    // the mirror's copy of `source` in the target folder
  int64_t size = 0;
  TDateTime modified = 0;  // the kept file's modification time
  MirrorCopy mirror = MirrorCopy::kMissing;
};

// Every version of places.source that the run folders of places.versions keep (ListRunFolders),
// oldest run first: for a file, the regular file at its place in each run folder; for a folder,
// every regular file below its place in each run folder, by path within a run, leftover
// temporary copies left out. No link is followed below the versions folder: a place reached
// through one holds no version. Each is compared with the mirror's copy (MirrorCopy; the content
// is read only for copies of the same length and another time, and one that cannot be read
// differs). Empty when there is none or the versions folder cannot be read.
std::vector<KeptVersion> ListKeptVersions(const VersionPlaces& places);

// The version of the source file places.source that the run `stamp` kept, as ListKeptVersions
// gives it: `version` is empty when that run kept no regular file there, and `through_link` then
// says whether the run folder or a folder in it is a link.
struct FoundVersion {
  std::optional<KeptVersion> version;
  bool through_link = false;
};
FoundVersion FindKeptVersion(const VersionPlaces& places, const std::string& stamp);

// Copies the kept file of `version` to <folder>/<its stamp>/<the source's name> (the folders
// made owner-only as needed, a file there replaced) and makes the copy read-only for everyone
// (MakeReadOnly), so that the program that shows it can write neither to it nor to the versions
// folder. Yields the copy's path; a failure names the file or folder it concerns.
Result<std::string> ReadOnlyCopy(const KeptVersion& version, const std::string& folder);

enum class VersionRestoreOutcome {
  kBusy,      // nothing was written: another run holds the target or versions folder (said
              // through the host)
  kNotRun,    // nothing was written: the lock cannot be taken (said through the host)
  kFailed,    // a copy, keeping a version or writing to disk failed (reported as events)
  kRestored,  // everything was written and reached the disk
};

// Writes `version` to the file `place` below the folder `root` (a restore's root: links owned by
// root or the user are followed above the place), replacing a file there, with the copy step's
// rules (RunTarget::Copy), once the run lock of `target` and the versions folder is taken
// (TakeRunLock with kTargetAndVersions). When `place` is the version's own source, the mirror
// follows first, so that the next backup finds the restored content there and nothing is lost: a
// source file that the last backup has not seen (DecideBackup would copy it) is backed up into the
// mirror, the copy it replaces kept as a version; then the version replaces the mirror's copy,
// which is kept as a version of a run of this moment (the current file thus always lies in the
// versions folder); the end of each prunes the versions folder as a backup's end does. A failure in
// these steps, or a place that cannot be looked at (kError), writes nothing to `place`. Events go
// to `engine` as the runs' events; the versions kept follow the engine's settings.
VersionRestoreOutcome RestoreKeptVersion(Engine& engine, const std::string& target,
                                         const KeptVersion& version, const std::string& root,
                                         const std::string& place);

}  // namespace korvisto
