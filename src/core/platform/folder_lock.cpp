#include "core/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/base/path_utils.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

// The folder as the user names it, which may be a link to it.
constexpr int kLockFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// How often a folder that its holder removed meanwhile is opened anew.
constexpr int kAttempts = 10;

}  // namespace

FolderLock::~FolderLock() {
  if (fd_.get() < 0) return;
  // Still holding the lock: a process that opened the folder meanwhile finds it gone once it
  // holds the lock, and makes it anew.
  for (const std::string& level : made_) {
    if (CurrentOs().UnlinkAt(AT_FDCWD, level.c_str(), AT_REMOVEDIR) != 0) break;
  }
}

Result<UniqueFd> FolderLock::Open(const std::string& path) {
  Os& os = CurrentOs();
  UniqueFd fd(os.OpenAt(AT_FDCWD, path.c_str(), kLockFlags, 0));
  if (fd.get() >= 0) return fd;
  if (errno != ENOENT) return Failure::System(errno);
  std::vector<std::string> missing;  // deepest first
  std::string level = path;
  while (level.size() > 1 && level.back() == '/') level.pop_back();
  while (!level.empty() && level != "/" && !StatEntry(level, Links::kFollow)) {
    missing.push_back(level);
    level = ParentFolder(level);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (os.MkdirAt(AT_FDCWD, it->c_str(), 0700) == 0) {
      made_.insert(made_.begin(), *it);
    } else if (errno != EEXIST) {
      return Failure::System(errno);
    }
  }
  fd = UniqueFd(os.OpenAt(AT_FDCWD, path.c_str(), kLockFlags, 0));
  if (fd.get() < 0) return Failure::System(errno);
  return fd;
}

Result<FolderLock> FolderLock::Take(const std::string& path) {
  Os& os = CurrentOs();
  FolderLock lock;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Result<UniqueFd> fd = lock.Open(path);
    if (!fd) return fd.failure();
    if (os.Flock(fd->get(), LOCK_EX | LOCK_NB) != 0) return Failure::System(errno);
    struct stat held;
    if (os.FstatAt(fd->get(), "", &held, AT_EMPTY_PATH) != 0) return Failure::System(errno);
    const std::optional<std::pair<dev_t, ino_t>> named = FolderIdentity(path);
    if (named && named->first == held.st_dev && named->second == held.st_ino) {
      lock.fd_ = std::move(*fd);
      return lock;
    }
    // The previous holder removed the folder between our open and our lock: ours is an orphan.
  }
  return Failure::System(EWOULDBLOCK);
}

}  // namespace korvisto
