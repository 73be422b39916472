#include "core/platform/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "core/path_utils.h"

namespace korvisto {

namespace {

constexpr std::string_view kTempPrefix = ".korvisto-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempRandomLength = 6;  // what mkostemps puts in place of "XXXXXX"

constexpr size_t kRangeChunk = size_t{1} << 30;
constexpr size_t kBufferSize = size_t{1} << 20;

// Closes the descriptor when it goes out of scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }

  // Closes now; a write error that the file system reports only at close shows here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

std::string TempPathTemplate(const std::string& target) {
  std::string path = ExtractFilePath(target);
  path.append(kTempPrefix).append(kTempRandomLength, 'X').append(kTempSuffix);
  return path;
}

// The copy in progress next to the target; removed when it goes out of scope unless it has
// been moved to the target's name.
class TempFile {
 public:
  explicit TempFile(const std::string& target)
      : path_(TempPathTemplate(target)),
        fd_(mkostemps(path_.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC)),
        present_(fd_.get() >= 0) {}
  ~TempFile() {
    if (present_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool created() const { return present_; }
  int fd() const { return fd_.get(); }
  bool Close() { return fd_.Close(); }

  bool MoveTo(const std::string& target, ExistingTarget existing) {
    if (!Move(target, existing)) return false;
    present_ = false;
    return true;
  }

 private:
  bool Move(const std::string& target, ExistingTarget existing) const {
    if (existing == ExistingTarget::kReplace) return rename(path_.c_str(), target.c_str()) == 0;
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Without RENAME_NOREPLACE, link() is what refuses an existing target atomically.
    if (link(path_.c_str(), target.c_str()) != 0) return false;
    unlink(path_.c_str());
    return true;
  }

  std::string path_;
  ScopedFd fd_;
  bool present_;  // a file stands under path_
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyByReadWrite(int source, int target) {
  // One buffer per thread: the fallback serves every file of a backup to another file system.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    const ssize_t got = read(source, buffer.get(), kBufferSize);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(target, buffer.get(), static_cast<size_t>(got))) return false;
  }
}

// Errors with which the kernel or a file system declines in-kernel copying between these two
// files at all; reading and writing still works.
bool CopyRangeUnsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

// Copies from the current offsets until the source's end, however long the source is by then.
bool CopyContent(int source, int target) {
  if (ioctl(target, FICLONE, source) == 0) return true;
  bool started = false;
  for (;;) {
    const ssize_t copied = copy_file_range(source, nullptr, target, nullptr, kRangeChunk, 0);
    if (copied == 0) return true;
    if (copied > 0) {
      started = true;
      continue;
    }
    if (errno == EINTR) continue;
    if (!started && CopyRangeUnsupported(errno)) return CopyByReadWrite(source, target);
    return false;
  }
}

bool CopyFileOrFail(const std::string& source, const std::string& target, ExistingTarget existing) {
  // O_NONBLOCK keeps a FIFO at the source's place from blocking the open; regular files
  // ignore it.
  ScopedFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return false;
  struct stat st;
  if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  TempFile temp(target);
  if (!temp.created()) return false;
  // No fsync: the rename alone keeps a torn file from ever carrying the target's name, and
  // syncing each of many small files would cost more than the whole copy.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return CopyContent(in.get(), temp.fd()) && fchmod(temp.fd(), st.st_mode & 07777) == 0 &&
         futimens(temp.fd(), times) == 0 && temp.Close() && temp.MoveTo(target, existing);
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& target, ExistingTarget existing) {
  try {
    return CopyFileOrFail(source, target, existing);
  } catch (const std::exception&) {  // std::bad_alloc for the path or the buffer
    return false;
  }
}

bool IsCopyTempName(const std::string& name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size() ||
      !name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) {
    return false;
  }
  const auto random_begin = name.begin() + static_cast<std::ptrdiff_t>(kTempPrefix.size());
  return std::all_of(random_begin, random_begin + kTempRandomLength, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace korvisto
