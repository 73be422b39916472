#include "core/platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::TempDir;
using testing::WriteFile;

void Symlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

TEST(FileSystemTest, ReadFolderReportsKindsThroughLinks) {
  TempDir dir;
  WriteFile(dir / "file.txt", "12345");
  WriteFile(dir / "skipped.log", "x");
  MakeDirs(dir / "sub");
  Symlink("file.txt", dir / "link.txt");
  Symlink("sub", dir / "linkdir");
  Symlink("missing.txt", dir / "dangling.txt");

  const auto contents =
      ReadFolder(dir.path() + "/", [](std::string_view name) { return name.ends_with(".txt"); });
  ASSERT_TRUE(contents);

  std::vector<std::pair<std::string, int64_t>> files;
  for (const auto& file : contents->files) files.emplace_back(file.name, file.stat.size);
  std::sort(files.begin(), files.end());
  const std::vector<std::pair<std::string, int64_t>> expected_files = {{"file.txt", 5},
                                                                       {"link.txt", 5}};
  EXPECT_EQ(files, expected_files);

  const auto sub = FolderIdentity(dir / "sub");
  ASSERT_TRUE(sub);
  std::vector<std::string> folders;
  for (const auto& folder : contents->folders) {
    folders.push_back(folder.name);
    EXPECT_EQ(std::pair(folder.device, folder.inode), *sub) << folder.name;
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"linkdir", "sub"}));
}

TEST(FileSystemTest, ReadFolderOfMissingFolderIsNothing) {
  TempDir dir;
  EXPECT_FALSE(ReadFolder(dir / "missing/", [](std::string_view) { return true; }));
}

TEST(FileSystemTest, ForceDirectoriesCreatesAllParents) {
  TempDir dir;
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(dir / "a/x/y/"));
  EXPECT_TRUE(DirectoryExists(dir / "a/x/y"));
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));  // already there

  WriteFile(dir / "file", "");
  EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
}

TEST(FileSystemTest, StatEntryDoesNotFollowLinks) {
  TempDir dir;
  WriteFile(dir / "target.txt", "a longer content than the link");
  Symlink("target.txt", dir / "link");
  testing::SetMtime(dir / "target.txt", 1'600'000'000);
  testing::SetMtime(dir / "link", 1'700'000'000, 250);

  const auto link = StatEntry(dir / "link");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->size, static_cast<int64_t>(std::string("target.txt").size()));
  EXPECT_EQ(link->mtime.tv_sec, 1'700'000'000);
  EXPECT_EQ(link->mtime.tv_nsec, 250);
  EXPECT_FALSE(StatEntry(dir / "missing"));
}

TEST(FileSystemTest, ExistenceFollowsLinks) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  MakeDirs(dir / "folder");
  Symlink("file", dir / "link-to-file");
  Symlink("folder", dir / "link-to-folder");
  Symlink("missing", dir / "dangling");

  struct Case {
    const char* name;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {"file", true, false},           {"folder", false, true},    {"link-to-file", true, false},
      {"link-to-folder", false, true}, {"dangling", false, false}, {"missing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(dir / c.name), c.file);
    EXPECT_EQ(DirectoryExists(dir / c.name), c.folder);
    EXPECT_EQ(FolderIdentity(dir / c.name).has_value(), c.folder);
  }
}

}  // namespace
}  // namespace korvisto
