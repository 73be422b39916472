// Whether a run's folder (the target folder, the versions folder) is there, merely new, or on a
// drive that is not mounted. A folder below an empty mount point looks like any missing folder,
// and one made there would put the whole backup on the disk beneath: so a mount point on the way
// to the folder that the system's table lists, or that held the folder's file system at the last
// backup, must be mounted before a run may use or make the folder.
#pragma once

#include <string>
#include <vector>

namespace korvisto {

// What is known about the drives of a run's folders.
struct DriveFacts {
  std::vector<std::string> fstab_mount_points;  // ReadFstabMountPoints
  // The mount points of the file systems that the last backup wrote to (ReadBackupDrives).
  std::vector<std::string> recorded_mount_points;
};

// The facts of the table FstabFile() and of the record in `backup_date_file` (the file that
// keeps the date of the last backup; "" or a file that cannot be read records none).
DriveFacts LoadDriveFacts(const std::string& backup_date_file);

enum class FolderPresence {
  kThere,            // the folder exists, and every mount point on its way is mounted
  kNew,              // it is missing, and every mount point on its way is mounted
  kDriveNotMounted,  // a mount point of `facts`, the folder itself or one above it, is not
};

// Judges the absolute folder `folder` by `facts`: kDriveNotMounted when a mount point of theirs
// other than "/" is `folder` or lies above it, and is no mount root now (IsMountRoot: missing, or
// on its parent's file system), else kThere when the folder exists (links followed), else kNew.
FolderPresence JudgeFolder(const std::string& folder, const DriveFacts& facts);

}  // namespace korvisto
