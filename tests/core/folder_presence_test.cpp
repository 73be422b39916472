#include "core/runs/folder_presence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/platform/mount_points.h"
#include "support/mounted_target.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::TempDir;
using testing::WriteFile;

TEST(FolderPresenceTest, TheTableListsItsMountPoints) {
  TempDir dir;
  WriteFile(dir / "fstab",
            "# <file system> <mount point> <type> <options> <dump> <pass>\n"
            "UUID=1234 / ext4 errors=remount-ro 0 1\n"
            "\n"
            "  UUID=abcd   /mnt/usb/  ext4 noauto,nofail 0 2\n"
            "LABEL=My\\040Disk /media/My\\040Disk exfat noauto 0 0\n"
            "/swapfile none swap sw 0 0\n"
            "/dev/sdc2 swap swap defaults 0 0\n"
            "proc /proc proc defaults 0 0\n");
  EXPECT_EQ(ReadFstabMountPoints(dir / "fstab"),
            (std::vector<std::string>{"/", "/mnt/usb", "/media/My Disk", "/proc"}));
  EXPECT_TRUE(ReadFstabMountPoints(dir / "missing").empty());
}

// The decision for a run's folder: a mount point on its way that the table lists or that held it
// at the last backup must be mounted; past that, an existing folder is there and a missing one
// new.
TEST(FolderPresenceTest, JudgesByTheMountPointsOnTheWay) {
  TempDir dir;
  MakeDirs(dir / "folder");
  MakeDirs(dir / "usb");    // an empty mount point
  MakeDirs(dir / "stick");  // held the target's file system at the last backup
  WriteFile(dir / "file", "x");
  ASSERT_EQ(symlink("folder", (dir / "link").c_str()), 0);
  const DriveFacts facts{.fstab_mount_points = {"/", dir / "usb/", dir / "gone"},
                         .recorded_mount_points = {dir / "stick"}};
  const struct {
    std::string folder;
    FolderPresence presence;
  } kCases[] = {
      {dir / "folder", FolderPresence::kThere},
      {dir / "folder/", FolderPresence::kThere},
      {dir / "link", FolderPresence::kThere},
      {dir / "missing", FolderPresence::kNew},
      {dir / "folder/missing/deeper", FolderPresence::kNew},
      {dir / "file", FolderPresence::kNew},
      {dir / "usbx/backup", FolderPresence::kNew},  // a name that merely begins like one
      {dir / "usb", FolderPresence::kDriveNotMounted},
      {dir / "usb/backup", FolderPresence::kDriveNotMounted},
      {dir / "usb//backup/", FolderPresence::kDriveNotMounted},
      {dir / "gone/backup", FolderPresence::kDriveNotMounted},
      {dir / "stick/backup", FolderPresence::kDriveNotMounted},
      {"/", FolderPresence::kThere},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(JudgeFolder(c.folder, facts), c.presence) << '"' << c.folder << '"';
  }
  EXPECT_EQ(JudgeFolder(dir / "usb/backup", DriveFacts{}), FolderPresence::kNew);
}

// Once the drive is mounted again its folders are there, or new on it.
TEST(FolderPresenceTest, ADriveMountedAgainIsThere) {
  TempDir dir;
  testing::MountedTarget drive(dir, testing::MountKind::kExt4);
  if (!drive.problem().empty()) GTEST_SKIP() << drive.problem();
  MakeDirs(drive.path() + "/backup");
  const std::optional<FileSystemIdentity> recorded = FileSystemOf(drive.path() + "/backup");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->mount_point, drive.path());
  EXPECT_FALSE(recorded->id.empty());
  for (const DriveFacts& facts :
       {DriveFacts{.fstab_mount_points = {drive.path()}, .recorded_mount_points = {}},
        DriveFacts{.fstab_mount_points = {}, .recorded_mount_points = {recorded->mount_point}}}) {
    ASSERT_TRUE(drive.Mount());
    EXPECT_EQ(JudgeFolder(drive.path() + "/backup", facts), FolderPresence::kThere);
    EXPECT_EQ(JudgeFolder(drive.path() + "/other", facts), FolderPresence::kNew);
    ASSERT_TRUE(drive.Unmount());
    EXPECT_EQ(JudgeFolder(drive.path() + "/backup", facts), FolderPresence::kDriveNotMounted);
    EXPECT_EQ(JudgeFolder(drive.path(), facts), FolderPresence::kDriveNotMounted);
  }
}

}  // namespace
}  // namespace korvisto
