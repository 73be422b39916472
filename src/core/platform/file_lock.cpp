#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/platform/os.h"
#include "core/platform/trusted_links.h"

namespace korvisto {
namespace {

// How often a lock file that its holder removed meanwhile is opened anew.
constexpr int kAttempts = 10;

}  // namespace

FileLock::~FileLock() {
  if (fd_.get() >= 0) CurrentOs().UnlinkAt(AT_FDCWD, path_.c_str(), 0);
}

Status FileLock::TryLock() {
  Os& os = CurrentOs();
  const Result<std::string> reached = FollowTrustedLinks(path_, FinalLink::kLeft);
  if (!reached) return reached.failure();
  // The name that the lock is taken and later removed under, whatever folders change meanwhile.
  path_ = *reached;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    UniqueFd fd(
        os.OpenAt(AT_FDCWD, path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return Failure::System(errno);
    if (os.Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Failure::System(errno);
    struct stat held, named;
    if (os.FstatAt(fd.get(), "", &held, AT_EMPTY_PATH) != 0) return Failure::System(errno);
    if (os.FstatAt(AT_FDCWD, path_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = std::move(fd);
      return Status::Ok();
    }
    // The previous holder removed the file between our open and our lock: ours is an orphan.
  }
  return Failure::System(EWOULDBLOCK);
}

}  // namespace korvisto
