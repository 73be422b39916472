/*
 * Closes each held descriptor once and turns partial system calls into whole transfers. Ownership
 * moves through release(), which leaves -1 behind, so a moved-from or closed object has nothing
 * left to close.
 */
#include "core/platform/descriptor.h"

#include <cerrno>
#include <utility>

#include "core/platform/os.h"

namespace korvisto {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) CurrentOs().Close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, self-assignment would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) CurrentOs().Close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

Status UniqueFd::Close() {
  const int fd = release();
  if (fd < 0) return Failure::System(EBADF);
  // Linux frees the descriptor even when close fails, so it is never closed twice.
  return StatusFromErrno(CurrentOs().Close(fd) == 0);
}

Status WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = CurrentOs().Write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure::System(errno);
    }
    // Zero bytes written leaves `data` unchanged, so retrying could loop forever.
    if (written == 0) return Failure::System(EIO);
    data.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

// If 10 bytes at offset 100 are wanted and 4 arrive, the next pass asks for 6 at offset 104.
Status ReadAllAt(int fd, uint64_t offset, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t got = CurrentOs().Pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure::System(errno);
    }
    if (got == 0) return Failure::System(EIO);
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return Status::Ok();
}

}  // namespace korvisto
