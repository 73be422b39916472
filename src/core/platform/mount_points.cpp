/*
 * Reads the table of mount points and answers, from live system calls, where a folder's file
 * system is mounted and how to identify it. FileSystemOf ties the parts together: it climbs from
 * the folder to the first mount root that IsMountRoot reports, then asks UuidOf for an id. Nothing
 * is cached, so each answer reflects the mounts at the time of the call.
 */
#include "core/platform/mount_points.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/base/path_utils.h"

namespace korvisto {
namespace {

// A field of fstab with its octal escapes (\040 for a space, \011 for a tab, \\) decoded.
std::string DecodeField(const std::string& field) {
  // The first digit stops at 3 so that the value fits in one byte: \040 gives 0 * 64 + 4 * 8 + 0 =
  // 32, a space. A backslash without three such digits after it is kept as it stands.
  std::string decoded;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                   (field[i + 3] - '0'));
      i += 3;
    } else {
      decoded += field[i];
    }
  }
  return decoded;
}

// Keeps a lone "/", so the root never becomes an empty path: "/mnt/usb//" gives "/mnt/usb".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "UUID=..." of the block device `device` as /dev/disk/by-uuid names it; "" when none does.
std::string UuidOf(dev_t device) {
  const std::string folder = "/dev/disk/by-uuid";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return "";
  std::string uuid;
  while (const dirent* entry = readdir(dir)) {
    // stat follows the link to the device node, whose st_rdev is the device it stands for; its
    // st_dev would be that of the file system holding /dev.
    struct stat st;
    if (entry->d_name[0] == '.' || stat((folder + "/" + entry->d_name).c_str(), &st) != 0) continue;
    if (S_ISBLK(st.st_mode) && st.st_rdev == device) {
      uuid = std::string("UUID=") + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return uuid;
}

}  // namespace

std::string FstabFile() {
  const char* file = std::getenv("KORVISTO_FSTAB");
  return file != nullptr && *file != '\0' ? file : "/etc/fstab";
}

std::vector<std::string> ReadFstabMountPoints(const std::string& file) {
  std::vector<std::string> mount_points;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mount_point, type;
    if (!(fields >> device >> mount_point) || device.starts_with('#')) continue;
    // A line without a third field leaves `type` empty and still counts.
    fields >> type;
    // Decoded only after the line is split, as a decoded space would otherwise cut the field in
    // two.
    mount_point = DecodeField(mount_point);
    if (type == "swap" || !mount_point.starts_with('/')) continue;
    mount_points.push_back(WithoutTrailingSlashes(mount_point));
  }
  return mount_points;
}

bool IsMountRoot(const std::string& folder) {
  const std::string path = WithoutTrailingSlashes(folder);
  struct statx stx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE, &stx) != 0 || !S_ISDIR(stx.stx_mode)) {
    return false;
  }
  if (path == "/") return true;
  // The mask says whether the attribute is reported at all; without it, a clear bit would wrongly
  // read as "no mount root".
  if ((stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  struct stat own, parent;
  return stat(path.c_str(), &own) == 0 && stat(ParentFolder(path).c_str(), &parent) == 0 &&
         own.st_dev != parent.st_dev;
}

std::optional<FileSystemIdentity> FileSystemOf(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  std::string mount_point = WithoutTrailingSlashes(folder);
  while (!IsMountRoot(mount_point)) mount_point = ParentFolder(mount_point);
  std::string id = UuidOf(st.st_dev);
  // No block device matched, as for a tmpfs: device 0:45 gives "dev=0:45".
  if (id.empty()) {
    id = "dev=" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  }
  return FileSystemIdentity{std::move(mount_point), std::move(id)};
}

}  // namespace korvisto
