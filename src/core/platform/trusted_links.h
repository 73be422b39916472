// The links that the program's own files (configuration files and their ".bak" copies, the
// message file, lock files) may be written through. Run as root with another user's HOME
// (sudo -E), a write that followed any link would let that user choose which file of the system
// root replaces; a link of root or of the running user says only what they said themselves.
#pragma once

#include <string>

#include "core/platform/failure.h"

namespace korvisto {

// What becomes of a link that stands at the last name of the path.
enum class FinalLink {
  kFollowed,  // it is followed like any other: the write goes to the file it leads to
  kLeft,      // it is left to the caller, which replaces it or refuses it (O_NOFOLLOW)
};

// The path that a write to `path` reaches, name by name: every link met on the way (in the
// folders of `path`, at its last name, and in the paths that the links lead to) is followed
// when root or the running user (the effective user id) owns it. The result holds no link but,
// with FinalLink::kLeft, one at its last name; from the first name that does not exist (a
// dangling link's target, a file still to be made) or cannot be looked at, the rest of the path
// is kept as it is, and the write meets that name as the system would. Fails with
// kLinkOfAnotherUser, naming `path` and the link, when a link of another user is met; with
// ELOOP after more than 40 links, as the system does.
Result<std::string> FollowTrustedLinks(const std::string& path, FinalLink final_link);

}  // namespace korvisto
