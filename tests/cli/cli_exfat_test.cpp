// A backup onto an exFAT file system through its FUSE driver, the way USB sticks are used: whole
// seconds for times, no Unix owners or permission bits. Needs root, /dev/fuse, a loop device
// and the Debian packages exfatprogs and exfat-fuse (scripts/install-deps); skipped elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// Runs `command` in a shell, its output discarded; returns whether it exited with 0.
bool Succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line that `command` prints; nullopt when it fails.
std::optional<std::string> FirstLine(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::array<char, 256> line{};
  const bool read = std::fgets(line.data(), line.size(), pipe) != nullptr;
  if (pclose(pipe) != 0 || !read) return std::nullopt;
  std::string text = line.data();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Why this machine cannot mount an exFAT image through FUSE; "" when it can try.
std::string MountUnavailable() {
  if (geteuid() != 0) return "mounting needs root";
  if (!fs::exists("/dev/fuse")) return "no /dev/fuse";
  for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup", "umount"}) {
    if (!Succeeds(std::string("command -v ") + tool)) {
      return std::string(tool) + " is missing (scripts/install-deps installs it)";
    }
  }
  return {};
}

// An exFAT image on a loop device, mounted through FUSE for the object's lifetime; unmounted and
// detached however the test ends.
class ExfatMount {
 public:
  explicit ExfatMount(const TempDir& dir) : image_(dir / "exfat.img"), mount_point_(dir / "stick") {
    fs::create_directory(mount_point_);
    if (!Succeeds("truncate -s 64M " + image_) || !Succeeds("mkfs.exfat " + image_)) {
      problem_ = "the exFAT image cannot be made";
      return;
    }
    const std::optional<std::string> device = FirstLine("losetup --find --show " + image_);
    if (!device) {
      problem_ = "no loop device can be set up";
      return;
    }
    device_ = *device;
    if (!Succeeds("mount.exfat-fuse " + device_ + " " + mount_point_)) {
      problem_ = "mount.exfat-fuse failed";
      return;
    }
    mounted_ = true;
  }
  ~ExfatMount() {
    if (mounted_ && !Succeeds("umount " + mount_point_)) Succeeds("umount -l " + mount_point_);
    if (!device_.empty()) Succeeds("losetup -d " + device_);
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  // Why the mount is not there; "" when it is.
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return mount_point_; }

 private:
  std::string image_;
  std::string mount_point_;
  std::string device_;
  bool mounted_ = false;
  std::string problem_;
};

class CliExfatTest : public testing::CliTreeTest {};

TEST_F(CliExfatTest, SecondBackupOntoAnExfatStickCopiesNothing) {
  if (const std::string why = MountUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const ExfatMount stick(dir_);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string target = stick.path() + "/backup";
  std::string text = ReadFile(config());
  text.replace(text.find("Zielverzeichnis=") + 16, this->target().size(), target);
  WriteFile(config(), text);
  // exFAT stores names in UTF-16: a name that is no valid UTF-8 cannot be made there (EILSEQ).
  fs::remove(dir_ / "src/caf\xE9.txt");

  const CliResult first = Run("backup", {"--yes"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.out.find(": Backup finished 2 Files copied\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Permissions could not be kept on this target: " + target + "/ ("),
            std::string::npos)
      << first.out;
  for (const char* name : {"src/a.txt", "src/sub/b.bin"}) {
    EXPECT_EQ(ReadFile(target + dir_ / name), ReadFile(dir_ / name)) << name;
  }

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.out.find("→"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos) << second.out;

  // Compare sees the copies as the backup does: times as the stick stores them.
  const CliResult compare = Run("compare", {"--hash"});
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
  EXPECT_NE(compare.out.find("\n0 Files gave Errors\n"), std::string::npos) << compare.out;
}

// A restore onto a stick: exFAT offers neither a rename that refuses an existing name nor hard
// links, and a restored file must still never replace one that is there.
TEST_F(CliExfatTest, RestoreOntoAnExfatStickWritesMissingFilesAndKeepsOthers) {
  if (const std::string why = MountUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const ExfatMount stick(dir_);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  fs::remove(dir_ / "src/caf\xE9.txt");
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  const std::string root = stick.path() + "/root";
  WriteFile(root + dir_ / "src/a.txt", "already there");

  const CliResult restore = Run("restore", {"--to", root});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  EXPECT_EQ(ReadFile(root + dir_ / "src/sub/b.bin"), ReadFile(dir_ / "src/sub/b.bin"));
  EXPECT_EQ(ReadFile(root + dir_ / "src/a.txt"), "already there");
}

// A versions folder on another file system than the target: the old copy cannot get a second
// name there and is copied, keeping its content and time.
TEST_F(CliExfatTest, VersionsOnAnotherFileSystemAreCopies) {
  if (const std::string why = MountUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const ExfatMount stick(dir_);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string versions = stick.path() + "/versions";
  const CliResult set = Run("set", {"versions", versions});
  ASSERT_EQ(set.status, 0) << set.out << set.err;
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  testing::SetMtime(copy_of("src/a.txt"), 1'600'000'000);
  WriteFile(dir_ / "src/a.txt", "alpha, changed");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(versions)) {
    runs.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(runs.size(), 1u);
  const std::string kept = versions + "/" + runs.front() + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(kept), "alpha");
  struct stat st;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
  EXPECT_NE(second.out.find("Version kept: " + copy_of("src/a.txt") + " → " + kept + "\n"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha, changed");
}

}  // namespace
}  // namespace korvisto
