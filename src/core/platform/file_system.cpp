#include "core/platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>

#include "core/base/path_utils.h"
#include "core/platform/link_way.h"
#include "core/platform/long_path.h"
#include "core/platform/os.h"

namespace korvisto {

namespace {

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

// stat(2) of `path` (PathAt), with errno set on failure.
int StatPath(const std::string& path, struct stat& st, int flags) {
  const PathAt at(path);
  if (!at.status().ok()) {
    errno = at.status().failure().error;
    return -1;
  }
  return CurrentOs().FstatAt(at.dir_fd(), at.name(), &st, flags);
}

std::optional<struct stat> StatFollowing(const std::string& path) {
  struct stat st;
  if (StatPath(path, st, 0) != 0) return std::nullopt;
  return st;
}

// Whether the entry `name` of type `type` (from readdir) must be looked at to be listed. Plain
// files whose name is not wanted make up most of a large tree, and with links not followed a
// folder's type is all that is needed.
bool NeedsStat(unsigned char type, std::string_view name,
               const std::function<bool(std::string_view)>& wanted, Links links) {
  switch (type) {
    case DT_REG:
      return wanted(name);
    case DT_DIR:
      return links == Links::kFollow;
    case DT_LNK:
      return links == Links::kFollow || wanted(name);
    case DT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

// Whether `entry` of `folder_fd`, a folder when links are followed, is a link to it.
bool IsLink(int folder_fd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  struct stat st;
  return CurrentOs().FstatAt(folder_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(st.st_mode);
}

// Whether a run as root may follow the link `name` of `folder_fd`, through which `followed` was
// found: its way is TrustedForRoot and ends there.
bool MayFollowAsRoot(int folder_fd, std::string_view name, const struct stat& followed) {
  const Result<LinkWay> way = FollowLinks(folder_fd, std::string(name));
  return way && TrustedForRoot(*way) && way->end.device == followed.st_dev &&
         way->end.inode == followed.st_ino;
}

// For the link `name` of `folder_fd`, looked at itself in `st`: whether `keep_link` keeps it, in
// which case it is listed in `contents`, or it leads nowhere that can be looked at. Else `st`
// holds what it leads to.
bool KeptOrLost(int folder_fd, const char* name, struct stat& st, const KeepLink& keep_link,
                FolderContents& contents) {
  const FileStat itself = FileStatOf(st);
  const Result<std::string> text = LinkText(folder_fd, name);
  if (!text) return true;  // replaced meanwhile
  std::optional<FileStat> followed;
  if (CurrentOs().FstatAt(folder_fd, name, &st, 0) == 0) {
    followed = FileStatOf(st);
  } else if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
    return true;  // as a link that cannot be followed is passed over
  }
  if (!keep_link(name, *text, followed)) return !followed;
  contents.links.push_back({std::string(name), itself});
  return true;
}

// Adds the entry `name` of `folder_fd` to `contents`.
void AddEntry(int folder_fd, const dirent& entry,
              const std::function<bool(std::string_view)>& wanted, Links links,
              const KeepLink& keep_link, FolderContents& contents) {
  const std::string_view name = entry.d_name;
  if (!NeedsStat(entry.d_type, name, wanted, links)) {
    if (entry.d_type == DT_DIR) contents.folders.push_back({std::string(name)});
    return;
  }
  struct stat st;
  // A link that may be kept is looked at itself first, as is an entry of unknown type, which
  // then needs no second look unless it is a link.
  const bool itself = links == Links::kNoFollow ||
                      (keep_link && (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN));
  if (CurrentOs().FstatAt(folder_fd, entry.d_name, &st, itself ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
    // A dangling link, or an entry removed since readdir, is nothing to back up; an entry that
    // is there but cannot be looked at is a file or folder that the walk would lose unsaid.
    if (entry.d_type != DT_LNK && errno != ENOENT && errno != ELOOP &&
        contents.entry_failure.ok()) {
      contents.entry_failure = Failure::System(errno);
    }
    return;
  }
  if (links == Links::kFollow && S_ISLNK(st.st_mode) &&
      KeptOrLost(folder_fd, entry.d_name, st, keep_link, contents)) {
    return;
  }
  if (links == Links::kFollow && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) &&
      MayGiveFilesAway() && IsLink(folder_fd, entry) && !MayFollowAsRoot(folder_fd, name, st)) {
    contents.untrusted_links.emplace_back(name);
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    if (links == Links::kFollow) {
      contents.folders.push_back(
          {std::string(name), st.st_dev, st.st_ino, IsLink(folder_fd, entry)});
    } else {
      contents.folders.push_back({std::string(name)});
    }
  } else if (S_ISLNK(st.st_mode) && (entry.d_type == DT_LNK || wanted(name))) {
    contents.links.push_back({std::string(name), FileStatOf(st)});
  } else if (S_ISREG(st.st_mode) && (entry.d_type == DT_REG || wanted(name))) {
    contents.files.push_back({std::string(name), FileStatOf(st)});
  }
}

}  // namespace

FileStat FileStatOf(const struct stat& st) {
  return FileStat{KindOf(st.st_mode), st.st_size, st.st_mtim, st.st_mode & 07777, st.st_uid,
                  st.st_gid,          st.st_dev,  st.st_ino,  st.st_nlink};
}

std::pair<std::vector<std::string>, Status> NamesIn(int fd) {
  Os& os = CurrentOs();
  std::vector<std::string> names;
  const int own = os.OpenAt(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (own < 0) return {names, Failure::System(errno)};
  DIR* const dir = os.FdOpenDir(own);
  if (dir == nullptr) {
    Failure failure = Failure::System(errno);
    os.Close(own);
    return {names, failure};
  }
  const OpenFolder listing(dir);
  for (;;) {
    errno = 0;
    const dirent* entry = os.ReadDir(dir);
    if (entry == nullptr) {
      return {std::move(names), StatusFromErrno(errno == 0)};
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
}

int OpenFolder::fd() const { return dir_ ? dirfd(dir_.get()) : -1; }

void OpenFolder::Closer::operator()(DIR* dir) const { CurrentOs().CloseDir(dir); }

FolderContents ReadFolder(int parent_fd, const std::string& folder,
                          const std::function<bool(std::string_view)>& wanted, Links links,
                          const KeepLink& keep_link) {
  Os& os = CurrentOs();
  FolderContents contents;
  // Below a folder that is walked without following links, a folder swapped for a link since
  // its parent was listed is not entered either.
  const int nofollow = links == Links::kNoFollow && parent_fd != AT_FDCWD ? O_NOFOLLOW : 0;
  const int fd =
      os.OpenAt(parent_fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow, 0);
  if (fd < 0) {
    contents.failure = Failure::System(errno);
    return contents;
  }
  DIR* const dir = os.FdOpenDir(fd);
  if (dir == nullptr) {
    contents.failure = Failure::System(errno);
    os.Close(fd);
    return contents;
  }
  OpenFolder open(dir);
  struct stat st;
  if (os.FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0) {
    contents.failure = Failure::System(errno);
    return contents;
  }
  contents.device = st.st_dev;
  contents.inode = st.st_ino;
  for (;;) {
    errno = 0;
    const dirent* entry = os.ReadDir(dir);
    if (entry == nullptr) {
      contents.failure = StatusFromErrno(errno == 0);
      if (contents.failure.ok()) contents.folder = std::move(open);
      return contents;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") AddEntry(fd, *entry, wanted, links, keep_link, contents);
  }
}

std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const std::string& path) {
  const auto st = StatFollowing(path);
  if (!st || !S_ISDIR(st->st_mode)) return std::nullopt;
  return std::pair{st->st_dev, st->st_ino};
}

namespace {

// What a stat call that returned `result` into `st` found, as StatAtTelling tells it.
Result<std::optional<FileStat>> Looked(int result, const struct stat& st) {
  if (result == 0) return std::optional<FileStat>(FileStatOf(st));
  if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileStat>();
  return Failure::System(errno);
}

std::optional<FileStat> EntryOrNone(const Result<std::optional<FileStat>>& looked) {
  return looked ? *looked : std::nullopt;
}

}  // namespace

Result<std::optional<FileStat>> StatAtTelling(int folder_fd, const std::string& name, Links links) {
  struct stat st;
  const int flags = links == Links::kFollow ? 0 : AT_SYMLINK_NOFOLLOW;
  return Looked(CurrentOs().FstatAt(folder_fd, name.c_str(), &st, flags), st);
}

Result<std::optional<FileStat>> StatEntryTelling(const std::string& path, Links links) {
  struct stat st;
  return Looked(StatPath(path, st, links == Links::kFollow ? 0 : AT_SYMLINK_NOFOLLOW), st);
}

std::optional<FileStat> StatAt(int folder_fd, const std::string& name, Links links) {
  return EntryOrNone(StatAtTelling(folder_fd, name, links));
}

std::optional<FileStat> StatEntry(const std::string& path, Links links) {
  return EntryOrNone(StatEntryTelling(path, links));
}

std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = CurrentOs().Realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string ResolvedPath(const std::string& path) {
  // From the whole path up, name by name: each part tried is shorter than the one before.
  std::string existing = path;
  for (;;) {
    if (const std::optional<std::string> real = RealPath(existing.empty() ? "." : existing)) {
      std::string_view rest = std::string_view(path).substr(existing.size());
      if (rest.empty()) return *real;
      if (rest.starts_with('/')) rest.remove_prefix(1);
      return IncludeTrailingPathDelimiter(*real) + std::string(rest);
    }
    if (existing.empty() || existing == "/") return path;
    existing = ExtractFilePath(existing).empty() ? std::string() : ParentFolder(existing);
  }
}

Status FolderOpenFailure(const std::string& path) {
  Os& os = CurrentOs();
  const PathAt at(path);
  if (!at.status().ok()) return at.status();
  const int fd = os.OpenAt(at.dir_fd(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return Failure::System(errno);
  os.Close(fd);
  return Status::Ok();
}

Result<FileState> ProbeFile(const std::string& path) {
  struct stat st;
  if (StatPath(path, st, 0) == 0) {
    return S_ISREG(st.st_mode) ? FileState::kFile : FileState::kNoFile;
  }
  if (errno == ENOENT || errno == ENOTDIR) return FileState::kNoFile;
  return Failure::System(errno);
}

bool FileExists(const std::string& path) {
  const Result<FileState> probe = ProbeFile(path);
  return probe && *probe == FileState::kFile;
}

bool DirectoryExists(const std::string& path) {
  const auto st = StatFollowing(path);
  return st && S_ISDIR(st->st_mode);
}

bool MayGiveFilesAway() {
  // Asked once: a backup asks for every file it looks at, and the program never changes its user.
  static const bool kRoot = geteuid() == 0;
  return kRoot;
}

mode_t ProcessUmask() {
  static const mode_t kUmask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("Umask:"))
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // Without /proc: set and set back at once, before any thread of the program creates files.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
  }();
  return kUmask;
}

Status MakeFolders(const std::string& path, mode_t mode) {
  // Most new folders have an existing parent: try the folder itself first, and walk up only
  // while a parent is missing.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  Os& os = CurrentOs();
  if (os.MkdirAt(AT_FDCWD, folder.c_str(), mode) == 0) return Status::Ok();
  int error = errno;
  const std::string parent_folder = ParentFolder(folder);
  if (error == ENOENT && parent_folder != "/") {
    if (Status parent = MakeFolders(parent_folder, mode); !parent.ok()) return parent;
    error = os.MkdirAt(AT_FDCWD, folder.c_str(), mode) == 0 ? 0 : errno;
  }
  if (error == 0 || DirectoryExists(path)) return Status::Ok();
  return Failure::System(error == EEXIST ? ENOTDIR : error);
}

}  // namespace korvisto
