#include "core/runs/folder_presence.h"

#include <algorithm>

#include "core/base/path_utils.h"
#include "core/config/backup_date.h"
#include "core/config/file_error.h"
#include "core/platform/file_system.h"
#include "core/platform/mount_points.h"

namespace korvisto {
namespace {

// Whether the folder `mount_point` is `folder` or a folder above it, name by name.
bool OnTheWay(const std::string& mount_point, const std::vector<std::string>& folder_names) {
  const std::vector<std::string> names = PathNames(mount_point);
  return names.size() <= folder_names.size() &&
         std::equal(names.begin(), names.end(), folder_names.begin());
}

}  // namespace

DriveFacts LoadDriveFacts(const std::string& backup_date_file) {
  DriveFacts facts;
  facts.fstab_mount_points = ReadFstabMountPoints(FstabFile());
  if (backup_date_file.empty()) return facts;
  try {
    const BackupDrives drives = ReadBackupDrives(backup_date_file);
    for (const auto& drive : {drives.target, drives.versions}) {
      if (drive) facts.recorded_mount_points.push_back(drive->mount_point);
    }
  } catch (const FileError&) {
    // A record that cannot be read holds nothing to judge by; the table still does.
  }
  return facts;
}

FolderPresence JudgeFolder(const std::string& folder, const DriveFacts& facts) {
  const std::vector<std::string> folder_names = PathNames(folder);
  for (const auto* list : {&facts.fstab_mount_points, &facts.recorded_mount_points}) {
    for (const std::string& mount_point : *list) {
      // The root is always mounted, and lies on every folder's way.
      if (!PathNames(mount_point).empty() && OnTheWay(mount_point, folder_names) &&
          !IsMountRoot(mount_point)) {
        return FolderPresence::kDriveNotMounted;
      }
    }
  }
  return DirectoryExists(folder) ? FolderPresence::kThere : FolderPresence::kNew;
}

}  // namespace korvisto
