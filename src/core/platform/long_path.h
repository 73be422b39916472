// Paths longer than the system takes in one call.
//
// The kernel refuses a path of PATH_MAX bytes or more with ENAMETOOLONG, yet a folder tree can be
// deeper than that: a backup writes its copies level by level below the target folder, so a copy's
// path there is longer than its source's by the target's own path. The calls that take a whole path
// go through PathAt, which opens the folders of such a path in pieces, each shorter than PATH_MAX,
// relative to the one before.
#pragma once

#include <string>

#include "core/platform/descriptor.h"
#include "core/platform/failure.h"

namespace korvisto {

// A path as the "at" calls take it: folder descriptor and name. A path shorter than PATH_MAX stays
// as it is, relative to AT_FDCWD, and costs no call. A longer one becomes its last part relative to
// the folder that holds it, opened (O_PATH) piece by piece; links on the way are followed as the
// kernel follows them in one path, so the result names the same entry.
//
// It refers to the caller's `path` and copies nothing, as it stands before every look-up of a
// file: the path must outlive it, and a temporary one is refused at compile time.
class PathAt {
 public:
  explicit PathAt(const std::string& path);
  explicit PathAt(std::string&&) = delete;
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // The folder to resolve name() in: AT_FDCWD, or the opened folder; -1 when it could not be
  // opened (status() tells why).
  int dir_fd() const { return dir_fd_; }
  // The end of the path that is left to resolve in dir_fd(): the whole path when it is short.
  const char* name() const { return path_.c_str() + name_start_; }
  // Why the folder of a long path could not be opened, as the kernel's own look-up would have
  // failed; ok when it was, or when the path is short.
  const Status& status() const { return status_; }

 private:
  const std::string& path_;
  size_t name_start_ = 0;
  UniqueFd folder_;
  int dir_fd_;
  Status status_ = Status::Ok();
};

}  // namespace korvisto
