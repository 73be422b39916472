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

// How RunVersions::Keep kept an entry.
enum class KeptBy {
  kEarlier,  // this run had kept the path already: what stands there now is the run's own copy
  kLink,     // a second name (a hard link): the entry stays where it is
  kRename,   // the entry itself was moved into the run folder: its place stands empty
  kCopy,     // a copy: the entry stays where it is
};

struct KeepOutcome {
  KeptBy by = KeptBy::kEarlier;
  RefusedAttributes refused;  // what the place refused (only a copy can be refused anything)
};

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
  // of `mirror` that it stands for, as TargetFolder::OpenFolderOf does). A link at the entry's
  // place is never followed: it gets the second name or is moved itself, and a copy of it fails
  // with ELOOP. Three ways, tried in this order:
  //
  // - a second name (a hard link), so that the place in the backup never stands empty;
  // - where a link is refused (LinkRefused: no hard links, EIO from a network mount, a file at
  //   its link limit) but for another file system, a rename: the entry itself moves into the run
  //   folder, which keeps its owner, mode and times, and its place stands empty. The caller then
  //   puts the new copy there (a replace) or is done (a delete); when it cannot, PutBack brings the
  //   entry back. Killed before either, the run leaves the place empty and the old content in the
  //   run folder: nothing is lost, and the next backup copies the file anew. A rename refused in
  //   its turn (EXDEV, EPERM, EOPNOTSUPP, ENOSYS, EIO; EACCES from a folder mirrored from a
  //   read-only one) leaves the entry where it was;
  // - a copy (CopyOpenFileAt), which keeps owner, mode and times where the place takes them.
  //
  // The way that the file system refused is not tried again in the run (a link at its limit, or
  // a rename out of a read-only folder, is refused for that entry alone). Succeeds without doing
  // anything (kEarlier) when this run has kept the same path already. Fails with ENOENT when there
  // is no entry (or the run folder could not be made), EEXIST when the place is taken (by an
  // earlier run of the same second), or with the failure of the rename or the copy that could not
  // be refused (a full or read-only versions folder: ENOSPC, EDQUOT, EROFS; a copy that failed),
  // which leaves the entry at its place and nothing at the version's; running out of memory
  // fails with ENOMEM. Never throws.
  Result<KeepOutcome> Keep(int folder_fd, const std::string& name,
                           const std::vector<std::string>& names, const std::string& mirror);

  // Moves the entry that Keep moved (KeptBy::kRename) from PlaceOf(names) back to `name` in the
  // folder open at `folder_fd`, unless something stands there (EEXIST); the run then holds no
  // version of `names`. On failure the version stays where it is, holding the old content.
  Status PutBack(int folder_fd, const std::string& name, const std::vector<std::string>& names);

  // As TargetFolder::ApplyFolderModes and SyncWritten for the folders that Keep created.
  RefusedAttributes ApplyFolderModes() {
    return folders_ ? folders_->ApplyFolderModes() : RefusedAttributes{};
  }
  Status SyncWritten() { return folders_ ? folders_->SyncWritten() : Status::Ok(); }

 private:
  Result<KeepOutcome> KeepOrFail(int folder_fd, const std::string& name,
                                 const std::vector<std::string>& names, const std::string& mirror);

  std::string run_folder_;
  std::string backup_;
  NameRules backup_names_;
  std::optional<TargetFolder> folders_;  // from the first Keep on
  std::set<std::vector<std::string>> kept_;
  // The first way that Keep tries: a way that the file system refused is not tried again.
  KeptBy first_way_ = KeptBy::kLink;
  bool rename_refuses_ = true;  // whether a rename can refuse an existing name (RENAME_NOREPLACE)
};

// How the file system of the folder `folder` stores names (ProbeTarget); none mapped when it
// cannot be opened or probed.
NameRules FolderNameRules(const std::string& folder);

// Deletes the folder `name` in `folder` with everything below it, at any depth with a bounded
// number of descriptors. Nothing is followed: a link inside is deleted as the link it is, and
// `name` itself must be a folder, not a link to one (ENOTDIR, ELOOP). Returns the first failure
// (deleting goes on past it), or ok.
Status RemoveFolderTree(const std::string& folder, const std::string& name);

// Deletes, at any depth below the folder `path` (links not followed), the regular files whose
// names are those of temporary copies (IsCopyTempName): what copies cut off by a kill left.
// Returns the first failure (deleting goes on past it), or ok.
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
