// An owned file descriptor, and writing a whole buffer to a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/platform/failure.h"

namespace korvisto {

// Owns one descriptor (or none, -1) and closes it through CurrentOs() when it goes out of scope;
// an error of that close is lost, so a descriptor written to is closed with Close().
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // The descriptor; -1 when none is held.
  int get() const { return fd_; }
  // Gives up ownership without closing; returns the descriptor.
  int release();
  // Closes now; a write error that the file system reports only at the close fails it. The
  // descriptor is gone either way; nothing held fails with EBADF.
  Status Close();

 private:
  int fd_ = -1;
};

// Writes all of `data` to `fd`, continuing after partial writes and interruptions. Fails with the
// errno of the write that failed (EIO for a write that makes no progress).
Status WriteAll(int fd, std::string_view data);

// Reads `size` bytes at `offset` of `fd` into `buffer`, continuing after partial reads and
// interruptions; the descriptor's own offset stays. Fails with the errno of the read that failed
// (EIO when the file ends before).
Status ReadAllAt(int fd, uint64_t offset, char* buffer, size_t size);

}  // namespace korvisto
