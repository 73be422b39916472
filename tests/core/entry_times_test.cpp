// The looks that a past state is told by: entries listed with their kinds, and the times that say
// when an entry came to be where it is.
#include "core/platform/entry_times.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "core/platform/descriptor.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::WriteFile;

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

TEST(ListFolder, GivesEachEntryItsKindAndFollowsALinkAtTheFolderOnlyWhenAsked) {
  testing::TempDir dir;
  WriteFile(dir / "folder/file", "x");
  MakeDirs(dir / "folder/sub");
  ASSERT_EQ(symlink("sub", (dir / "folder/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "folder/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "folder/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("folder", (dir / "to-folder").c_str()), 0);
  const UniqueFd fd(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const char* name : {"folder", "to-folder"}) {
    SCOPED_TRACE(name);
    const ListedFolder listed = ListFolder(fd.get(), name, Links::kFollow);
    EXPECT_TRUE(listed.failure.ok());
    EXPECT_GE(listed.folder.fd(), 0);
    std::map<std::string, EntryKind> kinds;
    for (const ListedEntry& entry : listed.entries) kinds[entry.name] = entry.kind;
    EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{{"dangling", EntryKind::kLink},
                                                       {"file", EntryKind::kFile},
                                                       {"link", EntryKind::kLink},
                                                       {"pipe", EntryKind::kOther},
                                                       {"sub", EntryKind::kFolder}}));
  }
  const ListedFolder refused = ListFolder(fd.get(), "to-folder", Links::kNoFollow);
  EXPECT_TRUE(IsSystemError(refused.failure, ELOOP) || IsSystemError(refused.failure, ENOTDIR));
  EXPECT_EQ(refused.folder.fd(), -1);
  EXPECT_TRUE(refused.entries.empty());
  EXPECT_TRUE(IsSystemError(ListFolder(fd.get(), "missing", Links::kNoFollow).failure, ENOENT));
  EXPECT_TRUE(ListFolder(AT_FDCWD, dir / "folder", Links::kNoFollow).failure.ok());
}

// A second name changes a file's status but not its birth: what tells a version kept as a second
// name from its copy in the mirror.
TEST(EntryTimesAt, KeepsTheBirthOfAFileAcrossASecondNameAndLooksAtLinksThemselves) {
  testing::TempDir dir;
  WriteFile(dir / "file", "four");
  ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);
  const UniqueFd fd(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::optional<EntryTimes> before = EntryTimesAt(fd.get(), "file").value();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->kind, EntryKind::kFile);
  EXPECT_EQ(before->size, 4);
  const std::optional<EntryTimes> itself = EntryTimesAt(fd.get(), "link").value();
  ASSERT_TRUE(itself.has_value());
  EXPECT_EQ(itself->kind, EntryKind::kLink);
  EXPECT_EQ(itself->size, 4);  // the text "file"
  EXPECT_FALSE(EntryTimesAt(fd.get(), "missing").value().has_value());
  EXPECT_FALSE(EntryTimesAt(fd.get(), "file/below").value().has_value());
  if (!before->born) GTEST_SKIP() << "the file system of " << dir.path() << " records no births";

  // Past the file system's clock step, so that a change shows in the times.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(link((dir / "file").c_str(), (dir / "second").c_str()), 0);
  const std::optional<EntryTimes> after = EntryTimesAt(fd.get(), "second").value();
  ASSERT_TRUE(after.has_value() && after->born.has_value());
  EXPECT_EQ(after->born->tv_sec, before->born->tv_sec);
  EXPECT_EQ(after->born->tv_nsec, before->born->tv_nsec);
  EXPECT_TRUE(Later(after->changed, before->changed));
  EXPECT_FALSE(Later(*after->born, after->changed));
}

}  // namespace
}  // namespace korvisto
