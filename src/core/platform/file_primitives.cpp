#include "core/platform/file_primitives.h"

#include "core/platform/clock.h"
#include "core/platform/file_system.h"

namespace korvisto {

int64_t GetFileLength(const std::string& path) {
  const auto stat = StatEntry(path, Links::kNoFollow);
  return stat ? stat->size : 0;
}

TDateTime GetFileDate(const std::string& path) {
  const auto stat = StatEntry(path, Links::kNoFollow);
  return stat ? TimespecToDateTime(stat->mtime) : 0.0;
}

bool DriveAvailable(const std::string& target_folder) { return DirectoryExists(target_folder); }

}  // namespace korvisto
