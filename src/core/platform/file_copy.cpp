#include "core/platform/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "core/path_utils.h"
#include "core/platform/descriptor.h"
#include "core/platform/os.h"

namespace korvisto {

namespace {

constexpr std::string_view kTempPrefix = ".korvisto-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempRandomLength = 6;  // what mkostemps puts in place of "XXXXXX"

constexpr size_t kRangeChunk = size_t{1} << 30;
constexpr size_t kBufferSize = size_t{1} << 20;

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
        fd_(CurrentOs().Mkostemps(path_.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC)),
        present_(fd_.get() >= 0) {}
  ~TempFile() {
    if (present_) CurrentOs().UnlinkAt(AT_FDCWD, path_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool created() const { return present_; }
  int fd() const { return fd_.get(); }
  bool Close() { return fd_.Close() == 0; }

  bool MoveTo(const std::string& target, ExistingTarget existing) {
    if (!Move(target, existing)) return false;
    present_ = false;
    return true;
  }

 private:
  bool Move(const std::string& target, ExistingTarget existing) const {
    Os& os = CurrentOs();
    const unsigned flags = existing == ExistingTarget::kReplace ? 0 : RENAME_NOREPLACE;
    if (os.RenameAt2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), flags) == 0) return true;
    if (flags == 0 || (errno != EINVAL && errno != ENOSYS)) return false;
    // Without RENAME_NOREPLACE, link() is what refuses an existing target atomically.
    if (os.LinkAt(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), 0) != 0) return false;
    os.UnlinkAt(AT_FDCWD, path_.c_str(), 0);
    return true;
  }

  std::string path_;
  UniqueFd fd_;
  bool present_;  // a file stands under path_
};

bool CopyByReadWrite(int source, int target) {
  // One buffer per thread: the fallback serves every file of a backup to another file system.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    const ssize_t got = CurrentOs().Read(source, buffer.get(), kBufferSize);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (WriteAll(target, {buffer.get(), static_cast<size_t>(got)}) != 0) return false;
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
  Os& os = CurrentOs();
  if (os.Ficlone(target, source) == 0) return true;
  bool started = false;
  for (;;) {
    const ssize_t copied = os.CopyFileRange(source, nullptr, target, nullptr, kRangeChunk, 0);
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
  Os& os = CurrentOs();
  const UniqueFd in(os.OpenAt(AT_FDCWD, source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (in.get() < 0) return false;
  struct stat st;
  if (os.FstatAt(in.get(), "", &st, AT_EMPTY_PATH) != 0 || !S_ISREG(st.st_mode)) return false;

  TempFile temp(target);
  if (!temp.created()) return false;
  // No fsync: the rename alone keeps a torn file from ever carrying the target's name, and
  // syncing each of many small files would cost more than the whole copy.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return CopyContent(in.get(), temp.fd()) && os.Fchmod(temp.fd(), st.st_mode & 07777) == 0 &&
         os.Futimens(temp.fd(), times) == 0 && temp.Close() && temp.MoveTo(target, existing);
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
