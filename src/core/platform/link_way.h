// The links on the way from an entry to what it leads to, so that a run that may read every file
// (root) follows only the links that the owner of what they lead to could have made.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/failure.h"
#include "core/platform/file_system.h"

namespace korvisto {

// As many links as the kernel follows in one look-up (MAXSYMLINKS): past them, ELOOP.
inline constexpr int kMaxLinks = 40;

// The text of the link `name` in the folder open at `folder_fd` (AT_FDCWD: `name` is a path).
// Fails as readlink(2) does, and with ENAMETOOLONG for a text of PATH_MAX bytes or more.
Result<std::string> LinkText(int folder_fd, const std::string& name);

struct LinkWay {
  FileStat end;                    // what the entry leads to, every link followed
  std::vector<uid_t> link_owners;  // the owner of each link met on the way, in the order met
};

// Follows the entry `name` of the folder open at `folder_fd` (AT_FDCWD: `name` is a path, absolute
// or relative to the working folder) one name at a time, as the kernel would, noting the owner of
// every link met: the entry itself, the links its link text leads through, and links that stand
// for folders on the way. The folders above `folder_fd` are not looked at. Fails as the kernel's
// look-up would: ENOENT for a dangling link, ELOOP past 40 links, EACCES, ...
Result<LinkWay> FollowLinks(int folder_fd, const std::string& name);

// Whether a run as root may follow the way: every link on it belongs to root or to the owner of
// what it leads to. A user's link to a file or folder that she could not read herself would hand
// its content to her through the backup.
bool TrustedForRoot(const LinkWay& way);

// What a backup's scan finds at `path`, links followed, with its device and inode; run as root,
// only through a way that TrustedForRoot holds for. nullopt when nothing is there, it cannot be
// looked at, or its way is not to be followed.
std::optional<FileStat> LookAtSource(const std::string& path);

}  // namespace korvisto
