/*
 * Each call looks at its path anew and treats a failed look, whatever the cause, like a missing
 * entry.
 */
#include "core/platform/file_primitives.h"

#include <fcntl.h>

#include <cerrno>

#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"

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

Status MakeReadOnly(const std::string& path) {
  const std::optional<FileStat> stat = StatEntry(path, Links::kNoFollow);
  if (!stat) return Failure::System(ENOENT);
  // The chmod below follows links, so a link has to be turned away here or its target would
  // change.
  if (stat->kind != EntryKind::kFile) return Failure::System(EINVAL);
  // Replaces the whole mode, so execute bits go too: 0755 becomes 0444.
  return StatusFromErrno(CurrentOs().FchmodAt(AT_FDCWD, path.c_str(), 0444, 0) == 0);
}

}  // namespace korvisto
