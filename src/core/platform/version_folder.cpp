#include "core/platform/version_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "core/base/path_utils.h"
#include "core/platform/descriptor.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"
#include "core/platform/target_traits.h"

namespace korvisto {
namespace {

// Errors with which an entry cannot be renamed into the run folder although a copy may be made:
// another file system, one that renames nothing (EPERM, EOPNOTSUPP, ENOSYS) or fails to (EIO, a
// network mount), or a folder of the backup that its owner may not write to (mirrored from a
// read-only one), which a copy only reads.
bool RenameRefused(int error) {
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == ENOSYS ||
         error == EIO || error == EACCES;
}

// Renames `from` in the folder open at `from_fd` to `to` in the folder open at `to_fd`, never
// over an entry there (EEXIST): atomically with RENAME_NOREPLACE, or, where the file system has
// none (EINVAL, as FUSE file systems answer; `noreplace` is then cleared for the calls after), by
// a look just before a plain rename. Returns 0, or -1 with errno set.
int RenameNoReplace(int from_fd, const char* from, int to_fd, const char* to, bool& noreplace) {
  Os& os = CurrentOs();
  if (noreplace) {
    if (os.RenameAt2(from_fd, from, to_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    noreplace = false;
  }
  struct stat st;
  if (os.FstatAt(to_fd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return os.RenameAt2(from_fd, from, to_fd, to, 0);
}

// What WalkTree does with what it meets.
struct TreeVisitor {
  // An entry that is no folder (a link is one), in the folder open at `folder_fd`.
  std::function<void(int folder_fd, const std::string& name, const struct stat& st)> file;
  // A folder whose entries were all visited, `name` in the folder open at `parent_fd`.
  std::function<void(int parent_fd, const std::string& name)> folder_done;
};

// One folder of a walk below its start: its name in its parent, its identity, its names still to
// visit, and its descriptor while it is among the kKeptLevels deepest.
struct TreeFrame {
  std::string name;
  UniqueFd fd;
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::string> names;
  size_t next = 0;
};

// Walks the tree below the folder open at `root`, depth first, without following links and
// without recursion, holding at most kKeptLevels descriptors; notes the first failure to look
// at, list or open something in `first` and goes on past it. A folder that is no longer the
// parent it was when the walk comes back to it ends the walk (ESTALE).
void WalkTree(int root, const TreeVisitor& visit, Status& first) {
  Os& os = CurrentOs();
  const auto note = [&first](const Status& failure) {
    if (first.ok()) first = failure;
  };
  std::vector<TreeFrame> stack(1);  // stack[0] stands for `root`, which the caller holds
  const auto fd_of = [&](size_t depth) { return depth == 0 ? root : stack[depth].fd.get(); };
  auto [names, listed] = NamesIn(root);
  note(listed);
  stack[0].names = std::move(names);
  while (!stack.empty()) {
    const int fd = fd_of(stack.size() - 1);
    bool entered = false;
    while (!entered && stack.back().next < stack.back().names.size()) {
      const std::string name = stack.back().names[stack.back().next++];
      struct stat st;
      if (os.FstatAt(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        note(Failure::System(errno));
      } else if (!S_ISDIR(st.st_mode)) {
        visit.file(fd, name, st);
      } else if (UniqueFd sub(os.OpenAt(fd, name.c_str(), kFolderFlags, 0));
                 sub.get() < 0 || os.FstatAt(sub.get(), "", &st, AT_EMPTY_PATH) != 0) {
        note(Failure::System(errno));
      } else {
        auto [sub_names, sub_listed] = NamesIn(sub.get());
        note(sub_listed);
        stack.push_back({name, std::move(sub), st.st_dev, st.st_ino, std::move(sub_names)});
        if (stack.size() - 1 > kKeptLevels) stack[stack.size() - 1 - kKeptLevels].fd = UniqueFd();
        entered = true;
      }
    }
    if (entered) continue;
    TreeFrame done = std::move(stack.back());
    stack.pop_back();
    if (stack.empty()) break;
    TreeFrame& parent = stack.back();
    if (stack.size() > 1 && parent.fd.get() < 0) {
      UniqueFd up(os.OpenAt(done.fd.get(), "..", kFolderFlags, 0));
      struct stat st;
      if (up.get() < 0 || os.FstatAt(up.get(), "", &st, AT_EMPTY_PATH) != 0 ||
          st.st_dev != parent.device || st.st_ino != parent.inode) {
        note(Failure::System(up.get() < 0 ? errno : ESTALE));
        return;
      }
      parent.fd = std::move(up);
    }
    done.fd = UniqueFd();
    visit.folder_done(fd_of(stack.size() - 1), done.name);
  }
}

// Deletes everything below the folder open at `fd`; notes the first failure in `first`.
void EmptyFolder(int fd, Status& first) {
  Os& os = CurrentOs();
  const auto unlink = [&](int folder_fd, const std::string& name, int flags) {
    if (os.UnlinkAt(folder_fd, name.c_str(), flags) != 0 && first.ok()) {
      first = Failure::System(errno);
    }
  };
  WalkTree(fd,
           {.file = [&](int folder_fd, const std::string& name,
                        const struct stat&) { unlink(folder_fd, name, 0); },
            .folder_done = [&](int parent_fd,
                               const std::string& name) { unlink(parent_fd, name, AT_REMOVEDIR); }},
           first);
}

}  // namespace

NameRules FolderNameRules(const std::string& folder) {
  const UniqueFd fd(CurrentOs().OpenAt(AT_FDCWD, folder.c_str(), kFolderFlags, 0));
  if (fd.get() < 0) return {};
  return ProbeTarget(fd.get()).names;
}

RunVersions::RunVersions(std::string run_folder, std::string backup, NameRules backup_names)
    : run_folder_(std::move(run_folder)),
      backup_(std::move(backup)),
      backup_names_(std::move(backup_names)) {}

std::string RunVersions::PlaceOf(const std::vector<std::string>& names) const {
  std::string place = run_folder_;
  for (const std::string& name : names) place += "/" + name;
  return place;
}

Result<KeepOutcome> RunVersions::Keep(int folder_fd, const std::string& name,
                                      const std::vector<std::string>& names,
                                      const std::string& mirror) {
  if (kept_.contains(names)) return KeepOutcome{};
  try {
    Result<KeepOutcome> result = KeepOrFail(folder_fd, name, names, mirror);
    if (result) kept_.insert(names);
    return result;
  } catch (const std::bad_alloc&) {  // for a name
    return Failure::System(ENOMEM);
  }
}

Result<KeepOutcome> RunVersions::KeepOrFail(int folder_fd, const std::string& name,
                                            const std::vector<std::string>& names,
                                            const std::string& mirror) {
  Os& os = CurrentOs();
  if (!folders_) {
    // The versions folder may lie on another disk than the backup, which stores names its way.
    const std::string versions = ExtractFilePath(run_folder_);
    if (Status made = MakeFolders(versions, 0700); !made.ok()) return made.failure();
    const std::optional<FileStat> own = StatEntry(versions, Links::kFollow);
    const std::optional<FileStat> backup = StatEntry(backup_, Links::kFollow);
    folders_.emplace(
        run_folder_, LinksBelowBase::kRefuse,
        own && backup && own->device == backup->device ? backup_names_ : FolderNameRules(versions));
  }
  const Result<TargetFolder::Place> place =
      folders_->OpenFolderOf(PlaceOf(names), MissingFolders::kCreate, mirror);
  if (!place) return place.failure();
  KeptBy way = first_way_;
  if (way == KeptBy::kLink) {
    // Without AT_SYMLINK_FOLLOW a link at the entry's place gets the second name itself.
    if (os.LinkAt(folder_fd, name.c_str(), place->fd, place->name.c_str(), 0) == 0) {
      return KeepOutcome{.by = KeptBy::kLink, .refused = {}};
    }
    const int error = errno;
    if (!LinkRefused(error)) return Failure::System(error);
    // Another file system takes no rename either.
    way = error == EXDEV ? KeptBy::kCopy : KeptBy::kRename;
    // Only this file is at its link limit.
    if (error != EMLINK) first_way_ = way;
  }
  if (way == KeptBy::kRename) {
    if (RenameNoReplace(folder_fd, name.c_str(), place->fd, place->name.c_str(), rename_refuses_) ==
        0) {
      return KeepOutcome{.by = KeptBy::kRename, .refused = {}};
    }
    const int error = errno;
    if (!RenameRefused(error)) return Failure::System(error);
    // Only this file's folder is read-only.
    if (error != EACCES) first_way_ = KeptBy::kCopy;
  }
  const UniqueFd in(
      os.OpenAt(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (in.get() < 0) return Failure::System(errno);
  Result<RefusedAttributes> copied =
      CopyOpenFileAt(in, place->fd, place->name, ExistingTarget::kKeep);
  if (!copied) return copied.failure();
  return KeepOutcome{.by = KeptBy::kCopy, .refused = *copied};
}

Status RunVersions::PutBack(int folder_fd, const std::string& name,
                            const std::vector<std::string>& names) {
  // Only what Keep kept is put back, and Keep made the folders.
  if (!folders_) return Failure::System(ENOENT);
  try {
    const Result<TargetFolder::Place> place =
        folders_->OpenFolderOf(PlaceOf(names), MissingFolders::kLeave);
    if (!place) return place.failure();
    if (RenameNoReplace(place->fd, place->name.c_str(), folder_fd, name.c_str(), rename_refuses_) !=
        0) {
      return Failure::System(errno);
    }
    kept_.erase(names);
    return Status::Ok();
  } catch (const std::bad_alloc&) {  // for a name
    return Failure::System(ENOMEM);
  }
}

Status RemoveFolderTree(const std::string& folder, const std::string& name) {
  Os& os = CurrentOs();
  const UniqueFd parent(os.OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (parent.get() < 0) return Failure::System(errno);
  Status first = Status::Ok();
  {
    const UniqueFd fd(os.OpenAt(parent.get(), name.c_str(), kFolderFlags, 0));
    if (fd.get() < 0) return Failure::System(errno);
    EmptyFolder(fd.get(), first);
  }
  if (os.UnlinkAt(parent.get(), name.c_str(), AT_REMOVEDIR) != 0 && first.ok()) {
    first = Failure::System(errno);
  }
  return first;
}

TreeTotals CountFolderTree(const std::string& path) {
  TreeTotals totals;
  const UniqueFd fd(CurrentOs().OpenAt(AT_FDCWD, path.c_str(), kFolderFlags, 0));
  if (fd.get() < 0) return totals;
  Status ignored = Status::Ok();
  WalkTree(fd.get(),
           {.file =
                [&](int, const std::string& name, const struct stat& st) {
                  if (!S_ISREG(st.st_mode) || IsCopyTempName(name)) return;
                  ++totals.files;
                  totals.bytes += st.st_size;
                },
            .folder_done = [](int, const std::string&) {}},
           ignored);
  return totals;
}

Status RemoveCopyLeftovers(const std::string& path) {
  Os& os = CurrentOs();
  const UniqueFd fd(os.OpenAt(AT_FDCWD, path.c_str(), kFolderFlags, 0));
  if (fd.get() < 0) return Failure::System(errno);
  Status first = Status::Ok();
  WalkTree(fd.get(),
           {.file =
                [&](int folder_fd, const std::string& name, const struct stat& st) {
                  if (!S_ISREG(st.st_mode) || !IsCopyTempName(name)) return;
                  if (os.UnlinkAt(folder_fd, name.c_str(), 0) != 0 && first.ok()) {
                    first = Failure::System(errno);
                  }
                },
            .folder_done = [](int, const std::string&) {}},
           first);
  return first;
}

}  // namespace korvisto
