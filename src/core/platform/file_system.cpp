#include "core/platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/platform/os.h"

namespace korvisto {

namespace {

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

FileStat ToFileStat(const struct stat& st) {
  return FileStat{KindOf(st.st_mode), st.st_size, st.st_mtim};
}

std::optional<struct stat> StatFollowing(const std::string& path) {
  struct stat st;
  if (CurrentOs().FstatAt(AT_FDCWD, path.c_str(), &st, 0) != 0) return std::nullopt;
  return st;
}

// Closes a folder stream through the Os that opened it.
struct FolderCloser {
  void operator()(DIR* dir) const { os.CloseDir(dir); }
  Os& os;
};

}  // namespace

std::optional<FolderContents> ReadFolder(const std::string& folder,
                                         const std::function<bool(std::string_view)>& wanted) {
  Os& os = CurrentOs();
  const std::unique_ptr<DIR, FolderCloser> dir(os.OpenDir(folder.c_str()), FolderCloser{os});
  if (!dir) return std::nullopt;
  const int fd = dirfd(dir.get());
  FolderContents contents;
  for (;;) {
    errno = 0;
    const dirent* entry = os.ReadDir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Only what may be a folder or a wanted file is stat'ed: plain files whose name is not
    // wanted make up most of a large tree.
    switch (entry->d_type) {
      case DT_REG:
        if (!wanted(name)) continue;
        break;
      case DT_DIR:
      case DT_LNK:
      case DT_UNKNOWN:
        break;
      default:
        continue;
    }
    struct stat st;
    // Fails for a dangling link and for an entry removed since readdir.
    if (os.FstatAt(fd, entry->d_name, &st, 0) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      contents.folders.push_back({std::string(name), st.st_dev, st.st_ino});
    } else if (S_ISREG(st.st_mode) && (entry->d_type == DT_REG || wanted(name))) {
      contents.files.push_back({std::string(name), ToFileStat(st)});
    }
  }
  return contents;
}

std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const std::string& path) {
  const auto st = StatFollowing(path);
  if (!st || !S_ISDIR(st->st_mode)) return std::nullopt;
  return std::pair{st->st_dev, st->st_ino};
}

std::optional<FileStat> StatEntry(const std::string& path) {
  struct stat st;
  if (CurrentOs().FstatAt(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return ToFileStat(st);
}

FileState ProbeFile(const std::string& path) {
  struct stat st;
  if (CurrentOs().FstatAt(AT_FDCWD, path.c_str(), &st, 0) == 0) {
    return S_ISREG(st.st_mode) ? FileState::kFile : FileState::kNoFile;
  }
  return errno == ENOENT || errno == ENOTDIR ? FileState::kNoFile : FileState::kUnknown;
}

int FolderOpenError(const std::string& path) {
  Os& os = CurrentOs();
  const int fd = os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  os.Close(fd);
  return 0;
}

bool FileExists(const std::string& path) { return ProbeFile(path) == FileState::kFile; }

bool DirectoryExists(const std::string& path) {
  const auto st = StatFollowing(path);
  return st && S_ISDIR(st->st_mode);
}

bool ForceDirectories(const std::string& path) {
  // Most new folders have an existing parent: try the folder itself first, and walk up only
  // while a parent is missing.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  Os& os = CurrentOs();
  if (os.MkdirAt(AT_FDCWD, folder.c_str(), 0777) != 0 && errno == ENOENT) {
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && ForceDirectories(folder.substr(0, slash))) {
      os.MkdirAt(AT_FDCWD, folder.c_str(), 0777);
    }
  }
  return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
  return CurrentOs().UnlinkAt(AT_FDCWD, path.c_str(), 0) == 0;
}

}  // namespace korvisto
