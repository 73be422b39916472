#include "core/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/platform/descriptor.h"
#include "core/platform/long_path.h"
#include "core/platform/os.h"
#include "core/platform/page_cache.h"
#include "core/platform/trusted_links.h"

namespace korvisto {
namespace {

// Pieces of content are collected up to this size before they are written.
constexpr size_t kWriteBuffer = 64 * 1024;

// Fills the temporary file open at `fd` with what `produce` hands, in pieces of kWriteBuffer,
// and writes it to disk. A failed write ends the writing; `produce` runs to its end.
Status FillFile(int fd, const ContentProducer& produce) {
  std::string buffer;
  buffer.reserve(kWriteBuffer);
  Status written = Status::Ok();
  const auto write = [&](std::string_view data) {
    if (written.ok()) written = WriteAll(fd, data);
  };
  const Status produced = produce([&](std::string_view piece) {
    if (buffer.size() + piece.size() > kWriteBuffer) {
      write(buffer);
      buffer.clear();
    }
    if (piece.size() >= kWriteBuffer) {
      write(piece);
    } else {
      buffer.append(piece);
    }
  });
  if (!produced.ok()) return produced;
  write(buffer);
  if (!written.ok()) return written;
  return StatusFromErrno(CurrentOs().Fsync(fd) == 0);
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  const UniqueFd fd(CurrentOs().OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.get() < 0) return Failure::System(errno, path);
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = CurrentOs().Read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure::System(errno, path);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  return content;
}

Status WriteFileAtomically(const std::string& path, std::string_view content) {
  return WriteFileAtomically(path, [content](const ContentSink& write) {
    write(content);
    return Status::Ok();
  });
}

Status WriteFileAtomically(const std::string& path, const ContentProducer& produce) {
  Os& os = CurrentOs();
  const Result<std::string> reached = FollowTrustedLinks(path, FinalLink::kFollowed);
  if (!reached) return reached.failure();
  const std::string& target = *reached;
  mode_t mode = 0600;
  if (struct stat st; os.FstatAt(AT_FDCWD, target.c_str(), &st, 0) == 0) mode = st.st_mode & 07777;

  std::string temp = target + ".XXXXXX";
  UniqueFd fd(os.Mkostemps(temp.data(), 0, O_CLOEXEC));
  if (fd.get() < 0) return Failure::System(errno, target);
  Status done = StatusFromErrno(os.Fchmod(fd.get(), mode) == 0, temp);
  if (done.ok()) done = FillFile(fd.get(), produce);
  if (done.ok()) done = fd.Close();
  if (!done.ok()) {
    // The step that failed on the temporary file names it, unless it names a file of its own.
    Failure failure = done.failure();
    if (failure.path.empty()) failure.path = temp;
    done = std::move(failure);
  } else if (os.RenameAt2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), 0) != 0) {
    done = Failure::System(errno, target);
  } else {
    return Status::Ok();
  }
  os.UnlinkAt(AT_FDCWD, temp.c_str(), 0);
  return done;
}

Status ReadFileInBlocks(const std::string& path,
                        const std::function<bool(const char*, size_t)>& consume, ReadFrom from) {
  constexpr size_t kBlockSize = 512 * 1024;
  const PathAt at(path);
  if (!at.status().ok()) return Failure::System(at.status().failure().error, path);
  const UniqueFd fd(CurrentOs().OpenAt(at.dir_fd(), at.name(), O_RDONLY | O_CLOEXEC, 0));
  if (fd.get() < 0) return Failure::System(errno, path);
  std::optional<DriveReadClaim> drive;
  if (from == ReadFrom::kDrive) {
    drive.emplace(fd.get());
    if (!drive->dropped().ok()) {
      Failure failure = drive->dropped().failure();
      failure.path = path;
      return failure;
    }
  }
  // Only advice: reading works the same when the kernel ignores it.
  CurrentOs().Fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // One buffer per thread: a content check reads thousands of files on each of its threads.
  thread_local const std::unique_ptr<char[]> buffer =
      std::make_unique_for_overwrite<char[]>(kBlockSize);
  for (;;) {
    const ssize_t got = CurrentOs().Read(fd.get(), buffer.get(), kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure::System(errno, path);
    }
    if (got == 0) return Status::Ok();
    if (!consume(buffer.get(), static_cast<size_t>(got))) {
      return Failure::Own(Failure::Kind::kStopped);
    }
  }
}

UniqueFd OpenScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  return UniqueFd(CurrentOs().OpenAt(AT_FDCWD, folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

}  // namespace korvisto
