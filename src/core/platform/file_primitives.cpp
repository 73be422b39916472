#include "core/platform/file_primitives.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"

namespace korvisto {

int64_t GetFileLength(const std::string& path) {
  const auto stat = StatEntry(path);
  return stat ? stat->size : 0;
}

TDateTime GetFileDate(const std::string& path) {
  const auto stat = StatEntry(path);
  return stat ? TimespecToDateTime(stat->mtime) : 0.0;
}

bool HasArchiveAttr(const std::string& path) { return !StatEntry(path); }

void ClearReadOnly(const std::string& path) {
  Os& os = CurrentOs();
  struct stat st;
  if (os.FstatAt(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & S_IWUSR) != 0) {
    return;
  }
  os.FchmodAt(AT_FDCWD, path.c_str(), (st.st_mode & 07777) | S_IWUSR, 0);
}

bool DriveAvailable(const std::string& target_folder) { return DirectoryExists(target_folder); }

}  // namespace korvisto
