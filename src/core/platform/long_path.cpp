#include "core/platform/long_path.h"

#include <fcntl.h>
#include <linux/limits.h>

#include <cerrno>

#include "core/platform/os.h"

namespace korvisto {

PathAt::PathAt(const std::string& path) : path_(path), dir_fd_(AT_FDCWD) {
  if (path.size() < PATH_MAX) return;
  Os& os = CurrentOs();
  const size_t last = path.find_last_not_of('/');
  const size_t name_start = last == std::string::npos ? 0 : path.rfind('/', last) + 1;
  // Each piece ends at a "/" and is shorter than PATH_MAX; the folder of the last part is reached
  // when the rest is the name alone.
  size_t start = 0;
  std::string piece;
  while (start < name_start) {
    size_t end = name_start;
    if (end - start >= PATH_MAX) {
      end = path.rfind('/', start + PATH_MAX - 2);
      if (end == std::string::npos || end < start) {
        dir_fd_ = -1;
        // a single name longer than any path the kernel takes
        status_ = Failure::System(ENAMETOOLONG);
        return;
      }
      ++end;
    }
    piece.assign(path, start, end - start);
    UniqueFd next(os.OpenAt(dir_fd_, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (next.get() < 0) {
      status_ = Failure::System(errno);
      folder_ = UniqueFd();
      dir_fd_ = -1;
      return;
    }
    folder_ = std::move(next);
    dir_fd_ = folder_.get();
    start = end;
  }
  name_start_ = name_start;
}

}  // namespace korvisto
