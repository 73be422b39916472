#include "core/platform/version_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "core/platform/descriptor.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Errors with which a hard link cannot be made although a copy can: another file system, one
// without hard links (FAT, exFAT, many network shares), or a file at its link limit.
bool LinkImpossible(int error) {
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == ENOSYS ||
         error == EMLINK;
}

// The names in the folder open at `fd`, without "." and ".."; the descriptor stays open. The
// names are read before anything is deleted, since deleting while a listing goes on may skip.
std::pair<std::vector<std::string>, int> NamesIn(int fd) {
  Os& os = CurrentOs();
  std::vector<std::string> names;
  const int own = os.OpenAt(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (own < 0) return {names, errno};
  DIR* dir = os.FdOpenDir(own);
  if (dir == nullptr) {
    const int error = errno;
    os.Close(own);
    return {names, error};
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = os.ReadDir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  os.CloseDir(dir);
  return {names, error};
}

// Empties the folder open at `fd`, depth first; notes the first failure in `first`.
void EmptyFolder(int fd, std::optional<Failure>& first) {
  Os& os = CurrentOs();
  const auto [names, error] = NamesIn(fd);
  if (error != 0 && !first) first = Failure::System(error);
  for (const std::string& name : names) {
    struct stat st;
    if (os.FstatAt(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!first) first = Failure::System(errno);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const UniqueFd sub(os.OpenAt(fd, name.c_str(), kFolderFlags, 0));
      if (sub.get() < 0) {
        if (!first) first = Failure::System(errno);
        continue;
      }
      EmptyFolder(sub.get(), first);
    }
    if (os.UnlinkAt(fd, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && !first) {
      first = Failure::System(errno);
    }
  }
}

void CountInto(int fd, TreeTotals& totals) {
  Os& os = CurrentOs();
  for (const std::string& name : NamesIn(fd).first) {
    struct stat st;
    if (os.FstatAt(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      ++totals.files;
      totals.bytes += st.st_size;
    } else if (S_ISDIR(st.st_mode)) {
      const UniqueFd sub(os.OpenAt(fd, name.c_str(), kFolderFlags, 0));
      if (sub.get() >= 0) CountInto(sub.get(), totals);
    }
  }
}

}  // namespace

RunVersions::RunVersions(std::string run_folder)
    : run_folder_(std::move(run_folder)), folders_(run_folder_) {}

std::string RunVersions::PlaceOf(const std::vector<std::string>& names) const {
  std::string place = run_folder_;
  for (const std::string& name : names) place += "/" + name;
  return place;
}

CopyResult RunVersions::Keep(int folder_fd, const std::string& name,
                             const std::vector<std::string>& names, const std::string& mirror) {
  if (kept_.contains(names)) return {};
  try {
    CopyResult result = KeepOrFail(folder_fd, name, names, mirror);
    if (!result.failure) kept_.insert(names);
    return result;
  } catch (const std::exception&) {  // std::bad_alloc for a name
    return {Failure::System(ENOMEM), {}};
  }
}

CopyResult RunVersions::KeepOrFail(int folder_fd, const std::string& name,
                                   const std::vector<std::string>& names,
                                   const std::string& mirror) {
  Os& os = CurrentOs();
  const TargetFolder::Opened place =
      folders_.OpenFolderOf(PlaceOf(names), MissingFolders::kCreate, mirror);
  if (place.failure) return {place.failure, {}};
  // Without AT_SYMLINK_FOLLOW a link at the entry's place gets the second name itself.
  if (os.LinkAt(folder_fd, name.c_str(), place.fd, place.name.c_str(), 0) == 0) return {};
  if (!LinkImpossible(errno)) return {Failure::System(errno), {}};
  const UniqueFd in(
      os.OpenAt(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (in.get() < 0) return {Failure::System(errno), {}};
  return CopyOpenFileAt(in, place.fd, place.name, ExistingTarget::kKeep);
}

std::optional<Failure> RemoveFolderTree(const std::string& folder, const std::string& name) {
  Os& os = CurrentOs();
  const UniqueFd parent(os.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (parent.get() < 0) return Failure::System(errno);
  std::optional<Failure> first;
  {
    const UniqueFd fd(os.OpenAt(parent.get(), name.c_str(), kFolderFlags, 0));
    if (fd.get() < 0) return Failure::System(errno);
    EmptyFolder(fd.get(), first);
  }
  if (os.UnlinkAt(parent.get(), name.c_str(), AT_REMOVEDIR) != 0 && !first) {
    first = Failure::System(errno);
  }
  return first;
}

TreeTotals CountFolderTree(const std::string& path) {
  TreeTotals totals;
  const UniqueFd fd(CurrentOs().OpenAt(AT_FDCWD, path.c_str(), kFolderFlags, 0));
  if (fd.get() >= 0) CountInto(fd.get(), totals);
  return totals;
}

}  // namespace korvisto
