#include "core/platform/link_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/platform/descriptor.h"
#include "core/platform/link_way.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

constexpr int kNameAttempts = 100;

// Makes an entry under a free temporary name in `folder_fd` with `make` (which returns 0 or -1
// and errno, EEXIST for a name taken); yields the name.
template <typename Make>
Result<std::string> MakeUnderTempName(const Make& make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = CopyTempName();
    if (make(name) == 0) return name;
    if (errno != EEXIST) return Failure::System(errno);
  }
  return Failure::System(EEXIST);
}

// Renames `temp` to `name` in `folder_fd` as `existing` says, and removes `temp` when that fails.
Status RenameToPlace(int folder_fd, const std::string& temp, const std::string& name,
                     ExistingTarget existing) {
  Os& os = CurrentOs();
  const unsigned flags = existing == ExistingTarget::kReplace ? 0 : RENAME_NOREPLACE;
  int result = os.RenameAt2(folder_fd, temp.c_str(), folder_fd, name.c_str(), flags);
  if (result != 0 && flags != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // Without RENAME_NOREPLACE, a look just before the rename must do.
    struct stat st;
    if (os.FstatAt(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
    } else {
      result = os.RenameAt2(folder_fd, temp.c_str(), folder_fd, name.c_str(), 0);
    }
  }
  const Status renamed = StatusFromErrno(result == 0);
  if (!renamed.ok()) os.UnlinkAt(folder_fd, temp.c_str(), 0);
  return renamed;
}

// Gives the link open at `link_fd` (O_PATH) the owner and time of `like`; notes refusals.
Status SetLinkAttributes(int link_fd, const FileStat& like, RefusedAttributes& refused) {
  Os& os = CurrentOs();
  if (os.FchownAt(link_fd, "", like.owner, like.group, AT_EMPTY_PATH) != 0) {
    if (!IsRefusal(errno)) return Failure::System(errno);
    refused.owner = errno;
  }
  // A link's time is no part of what it says: a file system, or a kernel, that keeps none for
  // links is told of once, as a refusal.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, like.mtime};
  if (os.UtimensAt(link_fd, "", times, AT_EMPTY_PATH) != 0) refused.times = errno;
  return Status::Ok();
}

}  // namespace

Result<LinkFound> ReadLinkAt(int folder_fd, const std::string& name) {
  Result<std::string> text = LinkText(folder_fd, name);
  if (!text) return text.failure();
  const Result<std::optional<FileStat>> itself = StatAtTelling(folder_fd, name, Links::kNoFollow);
  if (!itself) return itself.failure();
  // Replaced between the two looks.
  if (!*itself || (*itself)->kind != EntryKind::kLink) return Failure::System(EINVAL);
  return LinkFound{std::move(*text), **itself};
}

bool SymlinkRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EIO;
}

Result<RefusedAttributes> MakeSymlinkAt(int folder_fd, const std::string& name,
                                        const std::string& text, const FileStat& like,
                                        ExistingTarget existing) {
  Os& os = CurrentOs();
  const Result<std::string> temp = MakeUnderTempName([&](const std::string& temp_name) {
    return os.SymlinkAt(text.c_str(), folder_fd, temp_name.c_str());
  });
  if (!temp) return temp.failure();
  RefusedAttributes refused;
  const Status made = [&]() -> Status {
    // The link made is looked at through a descriptor of its own: what stands under the
    // temporary name must be a link of this process, not an entry put there meanwhile.
    const UniqueFd link(os.OpenAt(folder_fd, temp->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    struct stat st;
    if (link.get() < 0 || os.FstatAt(link.get(), "", &st, AT_EMPTY_PATH) != 0) {
      return Failure::System(errno);
    }
    if (!S_ISLNK(st.st_mode)) return Failure::Own(Failure::Kind::kChangedWhileCopied);
    return SetLinkAttributes(link.get(), like, refused);
  }();
  if (!made.ok()) {
    os.UnlinkAt(folder_fd, temp->c_str(), 0);
    return made.failure();
  }
  if (Status renamed = RenameToPlace(folder_fd, *temp, name, existing); !renamed.ok()) {
    return renamed.failure();
  }
  return refused;
}

Status HardLinkAt(int from_fd, const std::string& from_name, int folder_fd, const std::string& name,
                  ExistingTarget existing) {
  Os& os = CurrentOs();
  if (existing == ExistingTarget::kKeep) {
    return StatusFromErrno(os.LinkAt(from_fd, from_name.c_str(), folder_fd, name.c_str(), 0) == 0);
  }
  const Result<std::string> temp = MakeUnderTempName([&](const std::string& temp_name) {
    return os.LinkAt(from_fd, from_name.c_str(), folder_fd, temp_name.c_str(), 0);
  });
  if (!temp) return temp.failure();
  if (Status renamed = RenameToPlace(folder_fd, *temp, name, existing); !renamed.ok()) {
    return renamed;
  }
  // A rename onto another name of the same file does nothing and leaves the temporary name.
  os.UnlinkAt(folder_fd, temp->c_str(), 0);
  return Status::Ok();
}

}  // namespace korvisto
