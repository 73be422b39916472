// Links in a mirror: a symbolic link made anew with the text of the one it stands for, and a
// second name for a copy whose source has several (hard links).
//
// Each is made under a temporary name of the reserved shape (CopyTempName) in the folder of its
// place and then renamed to its place, as copies are: nothing standing at the place is ever
// written through, and a run cut off leaves at most the temporary name, which the next run that
// writes into the folder removes (TargetFolder::RemoveLeftovers).
#pragma once

#include <string>

#include "core/platform/failure.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"

namespace korvisto {

// Whether `error`, from symlink(2), says that the file system holds no symbolic links: EPERM,
// EOPNOTSUPP (which is ENOTSUP) or ENOSYS, as FAT and exFAT answer, or EIO, as FUSE and network
// file systems answer to what they cannot do.
bool SymlinkRefused(int error);

// A symbolic link as it was read: its text, and the link looked at itself.
struct LinkFound {
  std::string text;
  FileStat itself;
};

// The symbolic link `name` in the folder open at `folder_fd` (AT_FDCWD: `name` is a path), never
// followed. Fails with EINVAL when something else than a link stands there, else as readlink(2).
Result<LinkFound> ReadLinkAt(int folder_fd, const std::string& name);

// Makes the symbolic link `name` with the text `text` in the folder open at `folder_fd`, which
// gets the owner and group of `like` (the link it stands for, looked at itself) and its
// modification time, both set on the new link itself (through a descriptor of it, never by a name
// that another entry could have taken meanwhile), before it is renamed to `name`: replacing what
// is there (kReplace), or failing with EEXIST when something is (kKeep). Yields the attributes
// that were refused (an owner that may not be given: RefusedAttributes::owner; a time that the
// file system does not keep for a link: RefusedAttributes::times); fails, leaving nothing, when
// the link cannot be made (SymlinkRefused tells a file system without links) or named.
Result<RefusedAttributes> MakeSymlinkAt(int folder_fd, const std::string& name,
                                        const std::string& text, const FileStat& like,
                                        ExistingTarget existing);

// Gives the file `from_name` in the folder open at `from_fd` the second name `name` in the folder
// open at `folder_fd` (link(2), never following a link at `from_name`): replacing what is there
// (kReplace, by a rename from a temporary name), or failing with EEXIST when something is
// (kKeep). Fails as link(2) fails (LinkRefused tells a file system without hard links).
Status HardLinkAt(int from_fd, const std::string& from_name, int folder_fd, const std::string& name,
                  ExistingTarget existing);

}  // namespace korvisto
