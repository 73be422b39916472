/*
 * Answers small questions about a path through the stat helpers and CurrentOs(), keeping no state
 * between calls. Length, date and the read-only change concern the entry itself, while the write
 * probe follows links. Failures come back as errno values, except that the date turns them into
 * 0.0.
 */
#include "core/platform/file_primitives.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"

namespace korvisto {

Result<int64_t> GetFileLength(const std::string& path) {
  const Result<std::optional<FileStat>> stat = StatEntryTelling(path, Links::kNoFollow);
  if (!stat) return stat.failure();
  return *stat ? (*stat)->size : int64_t{0};
}

TDateTime GetFileDate(const std::string& path) {
  const auto stat = StatEntry(path, Links::kNoFollow);
  return stat ? TimespecToDateTime(stat->mtime) : 0.0;
}

Status ProbeWritable(const std::string& folder) {
  std::string existing = folder;
  // With only /a present, /a/b/c is tried first, then /a/b, and the climb stops at /a.
  while (!existing.empty() && existing != "/" && !StatEntry(existing, Links::kFollow)) {
    existing = ParentFolder(existing);
  }
  Os& os = CurrentOs();
  const int unnamed = os.OpenAt(AT_FDCWD, existing.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  // Closing an unnamed file also frees it, so nothing is left to unlink.
  if (unnamed >= 0) {
    os.Close(unnamed);
    return Status::Ok();
  }
  // File systems without unnamed files (FUSE, many network ones) refuse the flag itself.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Failure::System(errno);
  const std::string probe = existing + (existing.ends_with('/') ? "" : "/") +
                            ".write-probe-of-korvisto-" + std::to_string(getpid());
  // O_EXCL fails with EEXIST on a name already taken, so the unlink below removes only a file made
  // here.
  const int named =
      os.OpenAt(AT_FDCWD, probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (named < 0) return Failure::System(errno);
  os.Close(named);
  os.UnlinkAt(AT_FDCWD, probe.c_str(), 0);
  return Status::Ok();
}

Status MakeReadOnly(const std::string& path) {
  const std::optional<FileStat> stat = StatEntry(path, Links::kNoFollow);
  if (!stat) return Failure::System(ENOENT);
  // Links must be refused here: FchmodAt with flags 0 would change the file they lead to.
  if (stat->kind != EntryKind::kFile) return Failure::System(EINVAL);
  return StatusFromErrno(CurrentOs().FchmodAt(AT_FDCWD, path.c_str(), 0444, 0) == 0);
}

}  // namespace korvisto
