#include "core/platform/trusted_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/base/path_utils.h"
#include "core/platform/link_way.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

// Puts the names of `path` on `names`, a stack whose top is the name to look at next.
void PushNames(const std::string& path, std::vector<std::string>& names) {
  const std::vector<std::string> parts = PathNames(path);
  names.insert(names.end(), parts.rbegin(), parts.rend());
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// `reached` one folder up. It holds no link, so its parent is the one the system would take.
void GoUp(std::string& reached) {
  if (reached.empty() || ExtractFileName(reached) == "..") {
    reached = Joined(reached, "..");
  } else if (ExtractFilePath(reached).empty()) {
    reached.clear();
  } else {
    reached = ParentFolder(reached);
  }
}

}  // namespace

Result<std::string> FollowTrustedLinks(const std::string& path, FinalLink final_link) {
  std::string reached = path.starts_with('/') ? "/" : "";
  std::vector<std::string> names;
  PushNames(path, names);
  int links = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.back());
    names.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      GoUp(reached);
      continue;
    }
    const std::string next = Joined(reached, name);
    struct stat st;
    if (CurrentOs().FstatAt(AT_FDCWD, next.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      reached = next;
      break;
    }
    if (!S_ISLNK(st.st_mode) || (names.empty() && final_link == FinalLink::kLeft)) {
      reached = next;
      continue;
    }
    if (!TrustedOwner(st.st_uid)) return Failure::LinkOfAnotherUser(path, next);
    if (++links > kMaxLinks) return Failure::System(ELOOP, path);
    Result<std::string> text = LinkText(AT_FDCWD, next);
    if (!text) return Failure::System(text.failure().error, next);
    if (text->starts_with('/')) reached = "/";
    PushNames(*text, names);
  }
  // What is missing or cannot be looked at: the write meets it as the system would.
  while (!names.empty()) {
    reached = Joined(reached, names.back());
    names.pop_back();
  }
  return reached.empty() ? "." : reached;
}

}  // namespace korvisto
