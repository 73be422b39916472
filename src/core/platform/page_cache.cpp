#include "core/platform/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

// The files that a DriveReadClaim holds, by device and inode.
struct Claims {
  std::mutex mutex;
  std::condition_variable released;
  std::set<std::pair<dev_t, ino_t>> held;
};

Claims& TheClaims() {
  static Claims claims;
  return claims;
}

// Whether mincore(2) tells the running user which pages of the file `st` the cache holds: to
// others it says that every page is there.
bool MayLearnCache(const struct stat& st) { return geteuid() == 0 || st.st_uid == geteuid(); }

// Whether a page of the first `size` bytes of `fd` is in the page cache. mmap and mincore only
// look, so they are called here directly rather than through the Os seam: the mapping is never
// read, and no page is brought in by it.
Result<bool> AnyPageCached(int fd, off_t size) {
  static const long kPage = sysconf(_SC_PAGESIZE);
  constexpr off_t kWindow = off_t{1} << 30;
  std::vector<unsigned char> pages;
  for (off_t offset = 0; offset < size; offset += kWindow) {
    const auto length = static_cast<size_t>(std::min(kWindow, size - offset));
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, offset);
    if (map == MAP_FAILED) {
      // A file system that maps no files keeps none in the page cache (FUSE with direct I/O).
      if (errno == ENODEV) return false;
      return Failure::System(errno);
    }
    pages.resize((length + static_cast<size_t>(kPage) - 1) / static_cast<size_t>(kPage));
    const int told = mincore(map, length, pages.data());
    const int error = errno;
    munmap(map, length);
    if (told != 0) return Failure::System(error);
    if (std::any_of(pages.begin(), pages.end(),
                    [](unsigned char page) { return (page & 1) != 0; })) {
      return true;
    }
  }
  return false;
}

// How often pages left in the cache are asked to go, a millisecond apart: a page that the kernel
// holds a moment (reclaim looking at it, a read of another program under way) goes at the next.
constexpr int kDropAttempts = 4;

Status Drop(int fd, const struct stat& st) {
  Os& os = CurrentOs();
  for (int attempt = 0;; ++attempt) {
    if (const int error = os.Fadvise(fd, 0, 0, POSIX_FADV_DONTNEED)) {
      return Failure::System(error);
    }
    if (!MayLearnCache(st)) return Status::Ok();
    const Result<bool> cached = AnyPageCached(fd, st.st_size);
    if (!cached) return cached.failure();
    if (!*cached) return Status::Ok();
    if (attempt + 1 == kDropAttempts) return Failure::Own(Failure::Kind::kKeptInCache);
    if (attempt == 0) {
      // Pages not yet on the drive, which the cache keeps until they are.
      if (os.Fsync(fd) != 0) return Failure::System(errno);
    } else {
      const timespec pause{0, 1'000'000};
      os.Nanosleep(&pause, nullptr);
    }
  }
}

}  // namespace

Status SyncFileSystemOf(const std::string& folder) {
  const UniqueFd fd(
      CurrentOs().OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.get() < 0 || CurrentOs().Syncfs(fd.get()) != 0) return Failure::System(errno, folder);
  return Status::Ok();
}

DriveReadClaim::DriveReadClaim(int fd) : fd_(fd) {
  struct stat st {};
  if (CurrentOs().FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0) {
    dropped_ = Failure::System(errno);
    return;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  Claims& claims = TheClaims();
  {
    std::unique_lock lock(claims.mutex);
    claims.released.wait(lock, [&] { return !claims.held.contains({device_, inode_}); });
    claims.held.insert({device_, inode_});
  }
  claimed_ = true;
  dropped_ = Drop(fd, st);
}

DriveReadClaim::~DriveReadClaim() {
  if (!claimed_) return;
  // Only advice: what stays is reclaimed as any page read once.
  CurrentOs().Fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
  Claims& claims = TheClaims();
  {
    const std::lock_guard lock(claims.mutex);
    claims.held.erase({device_, inode_});
  }
  claims.released.notify_all();
}

}  // namespace korvisto
