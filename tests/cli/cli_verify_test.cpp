// compare --verify reads the copies from the drive: a copy changed on the disk behind the page
// cache (an ext4 image on a loop device, its bytes written into the image file) is found, an
// intact backup says how much it read there, and a copy that the cache keeps is no match.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/cli_fixture.h"
#include "core/platform/failure.h"
#include "support/mounted_target.h"
#include "support/page_cache.h"

namespace korvisto {
namespace {

using testing::CliResult;

// Where the first byte of the file at `path` lies on its device (FIEMAP); nullopt when the file
// system does not say, or the data lie elsewhere than in a block of their own.
std::optional<uint64_t> FirstPhysicalByte(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  alignas(fiemap) unsigned char request[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
  auto* map = reinterpret_cast<fiemap*>(request);
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = 1;
  const bool mapped = ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  close(fd);
  constexpr uint32_t kNotOnItsOwn = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC |
                                    FIEMAP_EXTENT_ENCODED | FIEMAP_EXTENT_DATA_INLINE |
                                    FIEMAP_EXTENT_NOT_ALIGNED;
  const fiemap_extent& first = map->fm_extents[0];
  if (!mapped || map->fm_mapped_extents != 1 || first.fe_logical != 0 ||
      (first.fe_flags & kNotOnItsOwn) != 0) {
    return std::nullopt;
  }
  return first.fe_physical;
}

// Writes `bytes` into the file `image` at `offset` and onto its disk, past the page cache of the
// file system that the image holds.
bool WriteBehindTheCache(const std::string& image, uint64_t offset, const std::string& bytes) {
  const int fd = open(image.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                           static_cast<ssize_t>(bytes.size()) &&
                       fsync(fd) == 0;
  close(fd);
  return written;
}

class CliVerifyTest : public testing::CliTreeTest {
 protected:
  // The tree's copies on an ext4 drive; false (with the reason) where the machine has none.
  bool BackUpOntoADrive(testing::MountedTarget& drive) {
    if (!drive.problem().empty()) return false;
    SetTarget(drive.path() + "/backup");
    const CliResult backup = Run("backup", {"--yes"});
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    return backup.status == 0;
  }
  std::string CopyOn(const testing::MountedTarget& drive, const std::string& name) const {
    return drive.path() + "/backup" + dir_ / name;
  }
};

// The backup has just written the copy, so the page cache holds it as it was written; bytes
// changed on the disk below are seen only by a read from the drive.
TEST_F(CliVerifyTest, VerifyFindsACopyChangedOnTheDiskBehindThePageCache) {
  testing::MountedTarget drive(dir_, testing::MountKind::kExt4);
  if (!drive.problem().empty()) GTEST_SKIP() << drive.problem();
  ASSERT_TRUE(BackUpOntoADrive(drive));
  const std::string copy = CopyOn(drive, "src/sub/b.bin");
  const std::optional<uint64_t> at = FirstPhysicalByte(copy);
  ASSERT_TRUE(at) << "ext4 maps the copy to a block of its own";
  ASSERT_TRUE(WriteBehindTheCache(drive.image(), *at + 100, "CORRUPT"));

  // From the cache a compare may or may not see it; its outcome is not what is tested.
  const CliResult cached = Run("compare", {"--hash"});
  EXPECT_TRUE(cached.status == 0 || cached.status == 1) << cached.out << cached.err;

  const CliResult verified = Run("compare", {"--hash", "--verify"});
  EXPECT_EQ(verified.status, 1) << verified.out << verified.err;
  EXPECT_NE(verified.out.find("Different Hash-Code at: " + dir_ / "src/sub/b.bin" + " und " + copy),
            std::string::npos)
      << verified.out;
  EXPECT_NE(verified.out.find("\n3 copies (100017 Bytes) read from the drive\n"), std::string::npos)
      << verified.out;
}

TEST_F(CliVerifyTest, VerifyOfAnIntactBackupSaysWhatItReadFromTheDrive) {
  testing::MountedTarget drive(dir_, testing::MountKind::kExt4);
  if (!drive.problem().empty()) GTEST_SKIP() << drive.problem();
  ASSERT_TRUE(BackUpOntoADrive(drive));

  const CliResult verified = Run("compare", {"--verify"});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  // The short file is left out of the content check, and so of what was read.
  EXPECT_TRUE(
      verified.out.ends_with("0 Files gave Errors\n3 copies (100017 Bytes) read from the drive\n"))
      << verified.out;

  const CliResult json = Run("compare", {"--verify", "--json"});
  EXPECT_EQ(json.status, 0) << json.out << json.err;
  EXPECT_NE(json.out.find(R"("read_from_drive":{"copies":3,"bytes":100017})"), std::string::npos)
      << json.out;
}

// A copy that another program keeps mapped stays in the page cache: its check is an error, not a
// match that the drive would not back.
TEST_F(CliVerifyTest, ACopyThatThePageCacheKeepsIsAnError) {
  const CliResult backup = Run("backup", {"--yes"});
  ASSERT_EQ(backup.status, 0) << backup.out << backup.err;
  std::optional<testing::MappedFile> mapped(std::in_place, copy_of("src/sub/b.bin"), 100000);
  ASSERT_TRUE(mapped->ok());
  EXPECT_EQ(mapped->touched(), 'b' * 25);

  const CliResult verified = Run("compare", {"--verify"});
  mapped.reset();
  EXPECT_EQ(verified.status, 1) << verified.out << verified.err;
  EXPECT_NE(verified.err.find("Could not Create Hash on: " + dir_ / "src/sub/b.bin" + " → " +
                              copy_of("src/sub/b.bin") + " (" +
                              ReasonText(Failure::Own(Failure::Kind::kKeptInCache)) + ")"),
            std::string::npos)
      << verified.err;
}

}  // namespace
}  // namespace korvisto
