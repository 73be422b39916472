/*
 * Follows a path one name at a time instead of leaving it to the kernel, so that the owner of each
 * symbolic link on the way is known. FollowLinks gathers those owners and what the way ends in,
 * TrustedForRoot judges them, and LookAtSource applies both when the process runs as root.
 */
#include "core/platform/link_way.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/base/path_utils.h"
#include "core/platform/descriptor.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

UniqueFd OpenRoot() {
  return UniqueFd(CurrentOs().OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
}

}  // namespace

Result<std::string> LinkText(int folder_fd, const std::string& name) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = CurrentOs().ReadlinkAt(folder_fd, name.c_str(), text.data(), text.size());
  if (length < 0) return Failure::System(errno);
  // readlink cuts a long text off without an error, so a full buffer counts as too long.
  if (static_cast<size_t>(length) >= text.size()) return Failure::System(ENAMETOOLONG);
  text.resize(static_cast<size_t>(length));
  return text;
}

Result<LinkWay> FollowLinks(int folder_fd, const std::string& name) {
  Os& os = CurrentOs();
  LinkWay way;
  // The names still to follow, the next one last.
  std::vector<std::string> pending = PathNames(name);
  std::ranges::reverse(pending);
  UniqueFd held;  // the folder reached, once the way has left `folder_fd`
  if (name.starts_with('/')) held = OpenRoot();
  const auto folder = [&] { return held.get() >= 0 ? held.get() : folder_fd; };
  if (name.starts_with('/') && held.get() < 0) return Failure::System(errno);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    struct stat st;
    if (os.FstatAt(folder(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return Failure::System(errno);
    }
    if (S_ISLNK(st.st_mode)) {
      // Links that lead back to themselves would otherwise keep the loop going forever.
      if (++links > kMaxLinks) return Failure::System(ELOOP);
      way.link_owners.push_back(st.st_uid);
      const Result<std::string> text = LinkText(folder(), part);
      if (!text) return text.failure();
      const std::vector<std::string> names = PathNames(*text);
      // The link's names go before the rest of the path: in a/b/c with b leading to x/y, pending
      // holds c, y, x, and x is taken next. A relative text goes on from the folder that holds the
      // link.
      pending.insert(pending.end(), names.rbegin(), names.rend());
      if (text->starts_with('/')) {
        held = OpenRoot();
        if (held.get() < 0) return Failure::System(errno);
      }
      continue;
    }
    if (pending.empty()) {
      way.end = FileStatOf(st);
      return way;
    }
    // O_NOFOLLOW makes the open fail if a link has taken the folder's place since the look above,
    // so no link is passed without its owner being noted.
    UniqueFd next(
        os.OpenAt(folder(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (next.get() < 0) return Failure::System(errno);
    held = std::move(next);
  }
  // The way ends in a folder reached by "." or "..", or in the start itself.
  struct stat st;
  if (os.FstatAt(folder(), "", &st, AT_EMPTY_PATH) != 0) return Failure::System(errno);
  way.end = FileStatOf(st);
  return way;
}

// With a file of user 1000 at the end, links of root and of 1000 pass and one of 1001 does not. A
// way without links passes.
bool TrustedForRoot(const LinkWay& way) {
  return std::ranges::all_of(way.link_owners,
                             [&](uid_t owner) { return owner == 0 || owner == way.end.owner; });
}

std::optional<FileStat> LookAtSource(const std::string& path) {
  if (!MayGiveFilesAway()) return StatEntry(path, Links::kFollow);
  const Result<LinkWay> way = FollowLinks(AT_FDCWD, path);
  // A missing entry, a failed look and a refused link all give nullopt alike.
  if (!way || !TrustedForRoot(*way)) return std::nullopt;
  return way->end;
}

}  // namespace korvisto
