#include "core/platform/long_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/platform/file_io.h"
#include "core/platform/file_system.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::TempDir;

// Folders of 200-character names below `base` until the path is `length` long or longer, made
// one level at a time (no call takes the whole path); a file "f" with `content` at the bottom,
// and a link "to-f" to it. Returns the folder's path.
std::string MakeDeepFolder(const std::string& base, size_t length, const std::string& content) {
  std::string path = base;
  int folder = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::string name(200, 'd');
  while (path.size() < length) {
    EXPECT_EQ(mkdirat(folder, name.c_str(), 0755), 0);
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
    path += "/" + name;
  }
  const int file = openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(file);
  EXPECT_EQ(symlinkat("f", folder, "to-f"), 0);
  close(folder);
  return path;
}

TEST(LongPathTest, PathCallsReachEntriesBeyondPathMax) {
  TempDir dir;
  const std::string folder = MakeDeepFolder(dir.path(), 2 * PATH_MAX + 300, "deep content");
  const std::string file = folder + "/f";
  struct stat whole;
  ASSERT_EQ(stat(file.c_str(), &whole), -1);
  ASSERT_EQ(errno, ENAMETOOLONG) << "the kernel takes the path at once";

  const std::optional<FileStat> stat = StatEntry(file, Links::kNoFollow);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->size, 12);
  EXPECT_EQ(StatEntry(folder + "/to-f", Links::kNoFollow)->kind, EntryKind::kLink);
  EXPECT_EQ(StatEntry(folder + "/to-f", Links::kFollow)->kind, EntryKind::kFile);
  EXPECT_TRUE(FileExists(folder + "/to-f"));
  EXPECT_TRUE(DirectoryExists(folder + "/"));
  EXPECT_TRUE(Done(FolderOpenFailure(folder)));
  std::string read;
  EXPECT_TRUE(Done(ReadFileInBlocks(file, [&](const char* data, size_t size) {
    read.append(data, size);
    return true;
  })));
  EXPECT_EQ(read, "deep content");
}

TEST(LongPathTest, AFolderMissingOnTheWayGivesTheKernelsReason) {
  TempDir dir;
  const std::string folder = MakeDeepFolder(dir.path(), PATH_MAX + 300, "x");
  const std::string missing = dir / "gone" + folder.substr(dir.path().size()) + "/f";
  EXPECT_FALSE(StatEntryTelling(missing, Links::kFollow).value());
  EXPECT_EQ(ProbeFile(missing).value(), FileState::kNoFile);
  EXPECT_EQ(ErrorOf(FolderOpenFailure(dir / "gone" + folder.substr(dir.path().size()))), ENOENT);

  // A name no path can hold fails as the kernel fails it.
  const std::string unreachable = dir / std::string(PATH_MAX, 'n') + "/f";
  const PathAt too_long(unreachable);
  EXPECT_EQ(ErrorOf(too_long.status()), ENAMETOOLONG);
  EXPECT_EQ(too_long.dir_fd(), -1);
}

TEST(LongPathTest, ShortPathsStayAsTheyAre) {
  const std::string path = "/some/short/path";
  const PathAt at(path);
  EXPECT_EQ(at.dir_fd(), AT_FDCWD);
  EXPECT_EQ(at.name(), path.c_str());
  EXPECT_TRUE(Done(at.status()));
}

}  // namespace
}  // namespace korvisto
