// File systems that users back up to, made and mounted for one test: an exFAT or NTFS stick or an
// ext4 drive (an image on a loop device; needs root), and a network share (a folder served on
// 127.0.0.1 by `rclone serve webdav` and mounted with `rclone mount`, caching writes as users
// mount it). Each is unmounted, and its loop device detached, however the test ends. A machine
// that cannot give one says why (problem()), and the test skips with that text.
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace korvisto::testing {

enum class MountKind {
  kExfat,   // mkfs.exfat, mounted by exfat-fuse
  kNtfs,    // mkntfs, mounted by ntfs-3g with Windows names (as a stick formatted on Windows)
  kExt4,    // mkfs.ext4, mounted by the kernel
  kWebdav,  // rclone serve webdav + rclone mount --vfs-cache-mode writes
};

// Runs `command` in a shell, its output discarded; returns whether it exited with 0.
bool Succeeds(const std::string& command);

class MountedTarget {
 public:
  // Makes the file system in `dir` (an image, or the served folder) and mounts it at dir/<name of
  // the kind>.
  MountedTarget(const TempDir& dir, MountKind kind);
  ~MountedTarget();
  MountedTarget(const MountedTarget&) = delete;
  MountedTarget& operator=(const MountedTarget&) = delete;

  // Why the file system is not mounted; "" when it is.
  const std::string& problem() const { return problem_; }
  // The mount point.
  const std::string& path() const { return mount_point_; }
  // The image file that holds an exFAT, NTFS or ext4 file system; "" for a share.
  const std::string& image() const { return image_; }

  // Unmounts it (the mount point stays, empty, as a drive that was unplugged leaves it) and
  // mounts it again; each returns whether it worked.
  bool Unmount();
  bool Mount();

 private:
  bool MakeImage(const std::string& mkfs);
  void Serve();

  const TempDir& dir_;
  MountKind kind_;
  std::string image_;
  std::string mount_point_;
  std::string device_;  // the loop device of an image
  std::string server_;  // the pid file of the WebDAV server
  std::string remote_;  // rclone's name for the served folder, with the options of this mount
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace korvisto::testing
