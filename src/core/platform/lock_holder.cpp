#include "core/platform/lock_holder.h"

#include <pwd.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "core/platform/file_io.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

// The process id of the first flock on the file `device`:`inode` in the kernel's table of locks
// `table`. Its lines read "1: FLOCK  ADVISORY  WRITE 12345 fe:00:1234567 0 EOF", the device's
// major and minor number in hex; a process waiting for a lock has a line with "->" after the
// number, which names no holder.
std::optional<pid_t> FlockHolderIn(const std::string& table, dev_t device, ino_t inode) {
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    pid_t pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") continue;
    unsigned major_number = 0, minor_number = 0;
    uintmax_t file_inode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%ju", &major_number, &minor_number, &file_inode) == 3 &&
        major_number == major(device) && minor_number == minor(device) && file_inode == inode &&
        pid > 0) {
      return pid;
    }
  }
  return std::nullopt;
}

// The name of the user `uid`, or the id in decimal when it has none.
std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace

std::optional<LockHolder> FolderLockHolder(const std::string& path) {
  const std::optional<std::pair<dev_t, ino_t>> folder = FolderIdentity(path);
  if (!folder) return std::nullopt;
  const Result<std::string> table = ReadWholeFile("/proc/locks");
  if (!table) return std::nullopt;
  const std::optional<pid_t> pid = FlockHolderIn(*table, folder->first, folder->second);
  if (!pid) return std::nullopt;
  LockHolder holder{.pid = *pid, .program = {}, .user = {}};
  const std::string process = "/proc/" + std::to_string(*pid);
  const Result<std::string> comm = ReadWholeFile(process + "/comm");
  const std::optional<FileStat> owner = StatEntry(process, Links::kNoFollow);
  if (comm && owner) {
    holder.program = comm->substr(0, comm->find('\n'));
    holder.user = UserName(owner->owner);
  }
  return holder;
}

}  // namespace korvisto
