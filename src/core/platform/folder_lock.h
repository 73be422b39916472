// An exclusive lock on a folder itself, which every process of every user that can open the
// folder agrees on, whatever its environment: two runs on one backup exclude each other although
// they run as two users, or as root from cron and from a shell with another HOME.
#pragma once

#include <string>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/failure.h"

namespace korvisto {

// flock(2) on a descriptor of the folder (O_RDONLY | O_DIRECTORY, links followed): it needs no
// more right than reading the folder, and the kernel releases it when the process ends, however it
// ends, so a killed run never leaves its folder locked. On a network file system the lock holds
// among the processes of one machine only.
//
// A folder that is missing (a backup's first run into it, which the user agreed to) is made
// owner-only (0700, as the run itself would make it) to be locked, and removed again, with the
// levels above it that were made for it, when it is still empty as the lock is let go: a run that
// wrote nothing there leaves no folder behind that would make a disk that is not mounted look
// present. Locking the deepest existing folder above instead would make unrelated targets below
// it wait on each other.
class FolderLock {
 public:
  FolderLock(FolderLock&&) = default;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Lets go of the lock, first removing the levels it made that are still empty.
  ~FolderLock();

  // Takes the lock on the folder `path` without waiting. Fails with EWOULDBLOCK when another open
  // file holds it (FolderLockHolder tells which process), else as the folder could not be made or
  // opened (ENOTDIR when something else stands there). A folder that its holder removed or
  // replaced between this open and this flock is opened anew, so that no two processes ever hold
  // the folder that `path` names.
  static Result<FolderLock> Take(const std::string& path);

 private:
  FolderLock() = default;
  // Opens `path`, making it and its missing parents when it is missing.
  Result<UniqueFd> Open(const std::string& path);

  UniqueFd fd_;
  std::vector<std::string> made_;  // the levels made for the lock, deepest first
};

}  // namespace korvisto
