// The folder of one run in the versions folder, where the run keeps the backup files that it is
// about to replace or delete, and the removal of a whole run folder when it has grown too old.
//
// The same rules hold there as in the target folder (target_folder.h): every level below the run
// folder is opened without following links and created owner-only, and a kept file keeps the
// owner, permission bits and times of the backup file it was. Names are stored there as the
// versions folder's own file system takes them (stored_names.h), which may be another than the
// backup's.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/failure.h"
#include "core/platform/file_copy.h"
#include "core/platform/target_folder.h"

namespace korvisto {

class RunVersions {
 public:
  // `run_folder`: VERSIONS/<the run's stamp>; it and the versions folder are created when the
  // first file is kept. Names are stored there as `backup_names`, those of the backup's folder
  // `backup`, when the versions folder lies on the backup's file system; else the versions folder
  // is asked then how it stores them (FolderNameRules).
  RunVersions(std::string run_folder, std::string backup, NameRules backup_names);

  const std::string& run_folder() const { return run_folder_; }

  // The place in the run folder of the entry whose path below its base is `names` (source
  // names, as the log names it).
  std::string PlaceOf(const std::vector<std::string>& names) const;

  // Keeps the entry `name` of the folder open at `folder_fd`, whose path below its base is
  // `names`, at PlaceOf(names), creating the folders on the way (each remembered with the folder
  // of `mirror` that it stands for, as TargetFolder::OpenFolderOf does). The entry stays where it
  // is: on one file system a second name is given to it (a hard link, so the place in the backup
  // never stands empty), else, and on file systems without hard links, it is copied (a link at
  // its place is not followed and fails with ELOOP). Succeeds without doing anything when this
  // run has kept the same path already: what stands there now is the run's own copy. Fails
  // with ENOENT when there is no entry (or the run folder could not be made), EEXIST when the
  // place is taken (by an earlier run of the same second), or with the failure of the link or
  // copy, which leaves nothing at the place. Yields the attributes that the place refused.
  // Never throws.
  Result<RefusedAttributes> Keep(int folder_fd, const std::string& name,
                                 const std::vector<std::string>& names, const std::string& mirror);

  // As TargetFolder::ApplyFolderModes and SyncWritten for the folders that Keep created.
  RefusedAttributes ApplyFolderModes() {
    return folders_ ? folders_->ApplyFolderModes() : RefusedAttributes{};
  }
  Status SyncWritten() { return folders_ ? folders_->SyncWritten() : std::nullopt; }

 private:
  Result<RefusedAttributes> KeepOrFail(int folder_fd, const std::string& name,
                                       const std::vector<std::string>& names,
                                       const std::string& mirror);

  std::string run_folder_;
  std::string backup_;
  NameRules backup_names_;
  std::optional<TargetFolder> folders_;  // from the first Keep on
  std::set<std::vector<std::string>> kept_;
};

// How the file system of the folder `folder` stores names (ProbeTarget); none mapped when it
// cannot be opened or probed.
NameRules FolderNameRules(const std::string& folder);

// Deletes the folder `name` in `folder` with everything below it, at any depth with a bounded
// number of descriptors. Nothing is followed: a link inside is deleted as the link it is, and
// `name` itself must be a folder, not a link to one (ENOTDIR, ELOOP). Returns the first failure
// (deleting goes on past it), or nullopt.
Status RemoveFolderTree(const std::string& folder, const std::string& name);

// Deletes, at any depth below the folder `path` (links not followed), the regular files whose
// names are those of temporary copies (IsCopyTempName): what copies cut off by a kill left.
// Returns the first failure (deleting goes on past it), or nullopt.
Status RemoveCopyLeftovers(const std::string& path);

// How many regular files the folder `path` holds, at any depth, and their length in bytes,
// leftover temporary copies (IsCopyTempName) not counted; links are not followed, and what cannot
// be read counts as nothing.
struct TreeTotals {
  int64_t files = 0;
  int64_t bytes = 0;
};
TreeTotals CountFolderTree(const std::string& path);

}  // namespace korvisto
