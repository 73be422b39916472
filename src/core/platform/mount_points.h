// Where file systems are mounted: the mount points that the system's table of file systems
// (/etc/fstab) lists, whether a folder is the root of a mounted file system now, and which file
// system holds a folder. The run commands use them to tell a drive that is not mounted from a
// folder that is merely missing (folder_presence.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvisto {

// The table of file systems read: the file that KORVISTO_FSTAB names when it is set and not
// empty (tests give their own), else /etc/fstab.
std::string FstabFile();

// The mount points that the table `file` lists (its second field, with the octal escapes of
// fstab(5) such as \040 decoded), in the table's order; swap areas, "none" and fields that are
// no absolute path are left out. A file that cannot be read lists none.
std::vector<std::string> ReadFstabMountPoints(const std::string& file);

// Whether the folder `folder` (links followed) exists and is the root of a mounted file system:
// statx's mount-root attribute where the kernel reports it (a bind mount of the same file system
// counts), else a device that differs from its parent folder's. "/" always is.
bool IsMountRoot(const std::string& folder);

// The file system that holds a folder, as it is recorded with the date of the last backup.
struct FileSystemIdentity {
  std::string mount_point;  // the root of the mount that holds the folder
  // "UUID=..." of the block device where /dev/disk/by-uuid names it, else "dev=MAJOR:MINOR".
  std::string id;
};

// The file system that holds the folder `folder` (links followed); nullopt when it is missing.
std::optional<FileSystemIdentity> FileSystemOf(const std::string& folder);

}  // namespace korvisto
