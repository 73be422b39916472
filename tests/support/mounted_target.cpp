/*
 * Builds a real file system for a test by running shell commands and keeps enough state to take it
 * apart again. The constructor first checks the machine's tools, then prepares a loop device or a
 * local WebDAV server, and last mounts the result; the first step that fails leaves its reason in
 * problem_ and ends the work. Mount and Unmount can then alternate on the same device or server,
 * with mounted_ as the state they share. The destructor undoes whatever was reached, so the
 * TempDir must outlive the object.
 */
#include "support/mounted_target.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace korvisto::testing {
namespace {

namespace fs = std::filesystem;

// The first line that `command` prints; nullopt when it fails.
std::optional<std::string> FirstLine(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  // No child was started here, so there is nothing to wait for.
  if (pipe == nullptr) return std::nullopt;
  std::array<char, 256> line{};
  const bool read = std::fgets(line.data(), line.size(), pipe) != nullptr;
  // pclose stands first in the condition so that the child is waited for even when it printed
  // nothing. A command that prints a line but exits with an error counts as failed too.
  if (pclose(pipe) != 0 || !read) return std::nullopt;
  std::string text = line.data();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

const char* NameOf(MountKind kind) {
  switch (kind) {
    case MountKind::kExfat:
      return "exfat";
    case MountKind::kNtfs:
      return "ntfs";
    case MountKind::kExt4:
      return "ext4";
    case MountKind::kWebdav:
      return "webdav";
  }
  return "";
}

// What `kind` needs of the machine that is missing; "" when nothing is.
std::string Missing(MountKind kind) {
  const bool image = kind != MountKind::kWebdav;
  // The WebDAV share is the one kind that is tried without root, as it needs no loop device.
  if (image && geteuid() != 0) return "making a file system on a loop device needs root";
  // The kernel mounts ext4 itself; the other three kinds are served by a process through FUSE.
  if (kind != MountKind::kExt4 && !fs::exists("/dev/fuse")) return "no /dev/fuse";
  std::vector<const char*> tools;
  switch (kind) {
    case MountKind::kExfat:
      tools = {"mkfs.exfat", "mount.exfat-fuse", "losetup"};
      break;
    case MountKind::kNtfs:
      tools = {"mkntfs", "ntfs-3g", "losetup"};
      break;
    case MountKind::kExt4:
      tools = {"mkfs.ext4", "losetup"};
      break;
    case MountKind::kWebdav:
      tools = {"rclone", "fusermount3"};
      break;
  }
  for (const char* tool : tools) {
    // `command -v` is built into the shell, so this works because Succeeds hands its text to a
    // shell.
    if (!Succeeds(std::string("command -v ") + tool)) {
      return std::string(tool) + " is missing (scripts/install-deps installs it)";
    }
  }
  return {};
}

// A port on 127.0.0.1 that was free a moment ago; 0 when none could be had.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The port in `address` is still 0, which makes the kernel choose a free one; getsockname then
  // reads the choice back, in network byte order. Closing the socket below gives the port up so
  // that the server can bind it.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Whether `path` is the root of a file system other than its parent's, waiting up to 10 s.
bool BecomesMountPoint(const std::string& path) {
  // 200 tries with 50 ms between them make the 10 s. An unmounted folder has the same st_dev as
  // its parent, so the loop goes on until the mount puts another device number there.
  for (int i = 0; i < 200; ++i) {
    struct stat self {};
    struct stat parent {};
    if (stat(path.c_str(), &self) == 0 && stat((path + "/..").c_str(), &parent) == 0 &&
        self.st_dev != parent.st_dev) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

bool Succeeds(const std::string& command) {
  // The redirection is appended to the text, so in a compound command it covers the last part
  // only; Serve puts its background job in parentheses, which brings the whole group under it.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

MountedTarget::MountedTarget(const TempDir& dir, MountKind kind)
    : dir_(dir), kind_(kind), mount_point_(dir / NameOf(kind)) {
  // Checked before anything is created: a machine without the tools gets a reason and no
  // leftovers.
  problem_ = Missing(kind);
  if (!problem_.empty()) return;
  fs::create_directory(mount_point_);
  switch (kind) {
    case MountKind::kExfat:
      if (!MakeImage("mkfs.exfat")) return;
      break;
    case MountKind::kNtfs:
      if (!MakeImage("mkntfs -F -f -q")) return;
      break;
    case MountKind::kExt4:
      if (!MakeImage("mkfs.ext4 -q -F")) return;
      break;
    case MountKind::kWebdav:
      Serve();
      if (!problem_.empty()) return;
      break;
  }
  if (!Mount()) problem_ = std::string("the ") + NameOf(kind) + " file system cannot be mounted";
}

MountedTarget::~MountedTarget() {
  // The order matters: a loop device or server is released only after the mount that uses it is
  // gone. An empty device_ or server_ means that step was never reached.
  if (mounted_) Unmount();
  if (!device_.empty()) Succeeds("losetup -d " + device_);
  if (!server_.empty()) Succeeds("kill $(cat " + server_ + ")");
}

bool MountedTarget::MakeImage(const std::string& mkfs) {
  image_ = dir_ / (std::string(NameOf(kind_)) + ".img");
  // truncate gives a sparse file of 64 MiB, which takes up disk space only where mkfs and the test
  // write.
  if (!Succeeds("truncate -s 64M " + image_) || !Succeeds(mkfs + " " + image_)) {
    problem_ = std::string("the ") + NameOf(kind_) + " image cannot be made";
    return false;
  }
  const std::optional<std::string> device = FirstLine("losetup --find --show " + image_);
  if (!device) {
    problem_ = "no loop device can be set up";
    return false;
  }
  // Kept before any mount is tried, so the destructor detaches the device even when mounting
  // fails.
  device_ = *device;
  return true;
}

void MountedTarget::Serve() {
  const int port = FreePort();
  if (port == 0) {
    problem_ = "no port on 127.0.0.1 is free";
    return;
  }
  const std::string served = dir_ / "served";
  fs::create_directory(served);
  // Set before the server starts, since the command below writes the pid there and the destructor
  // reads it back.
  server_ = dir_ / "rclone-serve.pid";
  // Its own configuration and cache: nothing reaches the real home.
  const std::string options = " --config " + (dir_ / "rclone.conf") + " --cache-dir " +
                              (dir_ / "rclone-cache") + " --log-file " + (dir_ / "rclone.log");
  // The `&` lets the shell return at once, so success means launched, not ready to answer. setsid
  // moves the server into a session of its own, and `$!` is the pid of that background job.
  if (!Succeeds("touch " + (dir_ / "rclone.conf") + " && (setsid rclone serve webdav " + served +
                " --addr 127.0.0.1:" + std::to_string(port) + options + " & echo $! > " + server_ +
                ")")) {
    problem_ = "rclone serve webdav cannot be started";
    return;
  }
  remote_ = ":webdav: --webdav-url http://127.0.0.1:" + std::to_string(port) + options;
  // Waits until the server answers a listing: up to 100 tries with 50 ms after each failed one, so
  // about 5 s plus the time the listings take.
  for (int i = 0; i < 100 && !Succeeds("rclone lsd " + remote_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool MountedTarget::Mount() {
  if (mounted_) return true;
  bool started = false;
  switch (kind_) {
    case MountKind::kExfat:
      started = Succeeds("mount.exfat-fuse " + device_ + " " + mount_point_);
      break;
    case MountKind::kNtfs:
      started = Succeeds("ntfs-3g -o windows_names " + device_ + " " + mount_point_);
      break;
    case MountKind::kExt4:
      started = Succeeds("mount " + device_ + " " + mount_point_);
      break;
    case MountKind::kWebdav:
      started = Succeeds("rclone mount " + remote_ + " " + mount_point_ +
                         " --vfs-cache-mode writes --daemon");
      break;
  }
  // A command that failed skips the wait of up to 10 s. One that succeeded is still not believed
  // until the mount shows in the folder's device number.
  mounted_ = started && BecomesMountPoint(mount_point_);
  return mounted_;
}

bool MountedTarget::Unmount() {
  if (!mounted_) return true;
  const std::string how = kind_ == MountKind::kExt4 ? "umount " : "fusermount3 -u ";
  // A mount still in use refuses the normal way; `umount -l` then detaches it from the folder tree
  // at once and lets the rest end later. If both fail, mounted_ stays true and the destructor
  // tries again.
  if (!Succeeds(how + mount_point_) && !Succeeds("umount -l " + mount_point_)) return false;
  mounted_ = false;
  return true;
}

}  // namespace korvisto::testing
