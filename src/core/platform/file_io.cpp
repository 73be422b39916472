#include "core/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace korvisto {
namespace {

// Pieces of content are collected up to this size before they are written.
constexpr size_t kWriteBuffer = 64 * 1024;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error that close gives (a deferred write error, say).
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, errno);
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
}

// The file that a write to `path` must replace: the target of a link, else `path` itself.
std::string ResolveLink(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    // A dangling link: write the file it names.
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return path;
    target.resize(static_cast<size_t>(length));
    if (target.front() == '/') return target;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(path, errno);
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, errno);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  return content;
}

void WriteFileAtomically(const std::string& path, std::string_view content) {
  WriteFileAtomically(path, [content](const ContentSink& write) { write(content); });
}

void WriteFileAtomically(const std::string& path, const ContentProducer& produce) {
  const std::string target = ResolveLink(path);
  mode_t mode = 0600;
  if (struct stat st; stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string temp = target + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) throw FileError(target, errno);
  try {
    if (fchmod(fd.get(), mode) != 0) throw FileError(temp, errno);
    std::string buffer;
    buffer.reserve(kWriteBuffer);
    produce([&](std::string_view piece) {
      if (buffer.size() + piece.size() > kWriteBuffer) {
        WriteAll(fd.get(), buffer, temp);
        buffer.clear();
      }
      if (piece.size() >= kWriteBuffer) {
        WriteAll(fd.get(), piece, temp);
      } else {
        buffer.append(piece);
      }
    });
    WriteAll(fd.get(), buffer, temp);
    if (fsync(fd.get()) != 0) throw FileError(temp, errno);
    if (fd.Close() != 0) throw FileError(temp, errno);
    if (rename(temp.c_str(), target.c_str()) != 0) throw FileError(target, errno);
  } catch (...) {
    unlink(temp.c_str());
    throw;
  }
}

void ReadFileInBlocks(const std::string& path,
                      const std::function<void(const char*, size_t)>& consume) {
  constexpr size_t kBlockSize = 512 * 1024;
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw FileError(path, errno);
  // Only advice: reading works the same when the kernel ignores it.
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBlockSize);
  for (;;) {
    const ssize_t got = read(fd.get(), buffer.get(), kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, errno);
    }
    if (got == 0) break;
    consume(buffer.get(), static_cast<size_t>(got));
  }
}

}  // namespace korvisto
