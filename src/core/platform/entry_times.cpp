/*
 * Opens and lists a folder, and looks up the times of a single entry by name. Listing takes kinds
 * from the directory records and examines an entry itself only when its record has no type. Both
 * ways map to the same EntryKind values, with sockets, devices and pipes falling under kOther.
 * Errors come back as values, and a listing that breaks off keeps the entries gathered so far.
 */
#include "core/platform/entry_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/platform/os.h"

namespace korvisto {
namespace {

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::kFile;
    case DT_DIR:
      return EntryKind::kFolder;
    case DT_LNK:
      return EntryKind::kLink;
    default:
      return EntryKind::kOther;
  }
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

timespec TimespecOf(const statx_timestamp& time) {
  return {.tv_sec = time.tv_sec, .tv_nsec = time.tv_nsec};
}

}  // namespace

ListedFolder ListFolder(int parent_fd, const std::string& name, Links links) {
  Os& os = CurrentOs();
  ListedFolder listed;
  // O_DIRECTORY makes the open fail for anything that is not a folder.
  const int flags =
      O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::kNoFollow ? O_NOFOLLOW : 0);
  const int fd = os.OpenAt(parent_fd, name.c_str(), flags, 0);
  if (fd < 0) {
    listed.failure = Failure::System(errno);
    return listed;
  }
  DIR* const dir = os.FdOpenDir(fd);
  if (dir == nullptr) {
    listed.failure = Failure::System(errno);
    // A failed fdopendir leaves the descriptor with the caller, so it is closed here, after errno
    // has been saved from being overwritten.
    os.Close(fd);
    return listed;
  }
  listed.folder = OpenFolder(dir);
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so a
    // value left by an earlier call must be cleared on each pass.
    errno = 0;
    const dirent* entry = os.ReadDir(dir);
    if (entry == nullptr) {
      listed.failure = StatusFromErrno(errno == 0);
      return listed;
    }
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    EntryKind kind = KindOfType(entry->d_type);
    // Tests the raw type because `kind` is kOther for a socket as well as for an unknown type.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      if (os.FstatAt(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        listed.failure = Failure::System(errno, std::string(entry_name));
        return listed;
      }
      kind = KindOfMode(st.st_mode);
    }
    listed.entries.push_back({std::string(entry_name), kind});
  }
}

Result<std::optional<EntryTimes>> EntryTimesAt(int folder_fd, const std::string& name) {
  struct statx st;
  constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
  if (CurrentOs().Statx(folder_fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWanted,
                        &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<EntryTimes>();
    return Failure::System(errno);
  }
  EntryTimes times{.kind = KindOfMode(st.stx_mode),
                   .size = static_cast<int64_t>(st.stx_size),
                   .modified = TimespecOf(st.stx_mtime),
                   .changed = TimespecOf(st.stx_ctime),
                   .born = std::nullopt};
  // The kernel sets this mask bit only when it supplied a birth time; without it the field holds
  // no usable time.
  if ((st.stx_mask & STATX_BTIME) != 0) times.born = TimespecOf(st.stx_btime);
  return std::optional<EntryTimes>(times);
}

}  // namespace korvisto
