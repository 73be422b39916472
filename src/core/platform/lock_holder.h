// Which process holds the lock of a folder, so that a run refused by it can name the run that
// works there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace korvisto {

struct LockHolder {
  pid_t pid = 0;
  // Its program (the kernel's short name, comm) and the name of the user it runs as (the user id
  // in decimal where the user has no name); both empty when /proc/PID cannot be read: the process
  // has ended meanwhile, or /proc hides other users' processes.
  std::string program;
  std::string user;
  bool operator==(const LockHolder&) const = default;
};

// The process that holds a flock(2) on the folder at `path` (links followed), as the kernel's
// table of locks (/proc/locks) lists it by the folder's device and inode; nullopt when none is
// listed or the table cannot be read. A lock that a process handed on to a child it forked stays
// listed under the process that took it.
std::optional<LockHolder> FolderLockHolder(const std::string& path);

}  // namespace korvisto
