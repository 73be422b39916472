// An exclusive lock that one process holds on a lock file while it works on something that two
// processes must not work on at once.
#pragma once

#include <string>

#include "core/platform/descriptor.h"

namespace korvisto {

// flock(2) on the file `path`: the kernel releases the lock when the process ends, however it
// ends, so a killed run never leaves its target locked. The holder removes the file when it
// lets go; a process that opened the file just before is told apart by the file's inode and
// tries again, so no two processes ever hold the lock at once.
class FileLock {
 public:
  explicit FileLock(std::string path) : path_(std::move(path)) {}
  // Lets go of the lock, removing the file, when it is held.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock without waiting, creating the file (0600) when it is missing. A link at
  // `path` is never followed (ELOOP); links in its folders are when they belong to root or the
  // running user (FollowTrustedLinks), and path() is then the file's path without them; a link of
  // another user fails with kLinkOfAnotherUser. Fails with EWOULDBLOCK when another open file
  // holds it.
  Status TryLock();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  UniqueFd fd_;
};

}  // namespace korvisto
