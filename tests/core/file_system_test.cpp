/*
 * Checks listing, stat, path resolving and folder making against real files, folders and links in
 * a temporary folder. Nothing is faked, so the expected error codes are those the system gives.
 * The tests build a small tree, then compare the results with sizes, times and device and inode
 * numbers that the tree fixes. Much turns on whether a link is followed: if so the target's facts
 * count, otherwise the link's own.
 */
#include "core/platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::TempDir;
using testing::WriteFile;

// `target` is stored as written, so a relative one counts from the link's folder, not from the
// working directory. A failed ASSERT leaves this helper but not the test that called it.
void Symlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

// A folder with a file, a file that the "*.txt" test leaves out, a subfolder, links to the
// file and the subfolder and a dangling link, listed with `links` for names ending in ".txt".
FolderContents ListFolderWithLinks(const TempDir& dir, Links links) {
  WriteFile(dir / "file.txt", "12345");
  WriteFile(dir / "skipped.log", "x");
  MakeDirs(dir / "sub");
  Symlink("file.txt", dir / "link.txt");
  // Neither "sub" nor "linkdir" ends in ".txt", so their being listed as folders shows that the
  // name test does not apply to folders.
  Symlink("sub", dir / "linkdir");
  Symlink("missing.txt", dir / "dangling.txt");
  return ReadFolder(
      AT_FDCWD, dir.path() + "/", [](std::string_view name) { return name.ends_with(".txt"); },
      links);
}

TEST(FileSystemTest, ReadFolderReportsKindsThroughLinks) {
  TempDir dir;
  const FolderContents contents = ListFolderWithLinks(dir, Links::kFollow);
  ASSERT_TRUE(Done(contents.failure));
  EXPECT_EQ(std::pair(contents.device, contents.inode), *FolderIdentity(dir.path()));
  // A followed link is listed as what it leads to, so none is left for `links`. "dangling.txt"
  // leads nowhere and turns up in no list, although its name passes the test.
  EXPECT_TRUE(contents.links.empty());

  std::vector<std::pair<std::string, int64_t>> files;
  for (const auto& file : contents.files) files.emplace_back(file.name, file.stat.size);
  // A folder's entries come in no fixed order, so the names are sorted before comparing.
  std::sort(files.begin(), files.end());
  // "link.txt" counts the 5 bytes of its target, not 8, the length of the path "file.txt" that the
  // link itself holds.
  const std::vector<std::pair<std::string, int64_t>> expected_files = {{"file.txt", 5},
                                                                       {"link.txt", 5}};
  EXPECT_EQ(files, expected_files);

  const auto sub = FolderIdentity(dir / "sub");
  ASSERT_TRUE(sub);
  std::vector<std::string> folders;
  for (const auto& folder : contents.folders) {
    folders.push_back(folder.name);
    EXPECT_EQ(std::pair(folder.device, folder.inode), *sub) << folder.name;
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"linkdir", "sub"}));
}

TEST(FileSystemTest, ReadFolderWithoutFollowingListsLinksApart) {
  TempDir dir;
  const FolderContents contents = ListFolderWithLinks(dir, Links::kNoFollow);
  ASSERT_TRUE(Done(contents.failure));
  ASSERT_EQ(contents.files.size(), 1u);
  EXPECT_EQ(contents.files[0].name, "file.txt");
  EXPECT_EQ(contents.files[0].stat.size, 5);
  ASSERT_EQ(contents.folders.size(), 1u);
  EXPECT_EQ(contents.folders[0].name, "sub");
  // "linkdir" is absent here: unfollowed it is a link, not a folder, so the name test applies to
  // it and leaves it out.
  std::vector<std::string> links;
  for (const auto& link : contents.links) {
    links.push_back(link.name);
    EXPECT_EQ(link.stat.kind, EntryKind::kLink) << link.name;
  }
  std::sort(links.begin(), links.end());
  // Links are listed by the name that `wanted` accepts, as files are.
  EXPECT_EQ(links, (std::vector<std::string>{"dangling.txt", "link.txt"}));
}

TEST(FileSystemTest, ReadFolderSaysWhyItCannotList) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  // The slash at the end asks for "file" as a folder, hence ENOTDIR. 5000 characters exceed what
  // Linux takes for one name (255) and for a whole path (4096).
  const struct {
    std::string folder;
    int error;
  } kCases[] = {
      {dir / "missing/", ENOENT},
      {dir / "file/", ENOTDIR},
      {"/" + std::string(5000, 'x') + "/", ENAMETOOLONG},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder.substr(0, 80));
    const FolderContents contents = ReadFolder(
        AT_FDCWD, c.folder, [](std::string_view) { return true; }, Links::kFollow);
    EXPECT_EQ(ErrorOf(contents.failure), c.error);
    EXPECT_TRUE(contents.files.empty());
    EXPECT_TRUE(contents.folders.empty());
  }
}

// The longest part of a path that exists is taken with its links resolved, the rest as written.
TEST(FileSystemTest, ResolvedPathResolvesTheLongestExistingPart) {
  TempDir dir;
  MakeDirs(dir / "real/sub");
  Symlink(dir / "real", dir / "link");
  // The expected paths start from resolved ones, as the temporary folder may itself lie below a
  // link.
  const std::string real = RealPath(dir / "real").value();
  const std::string here = RealPath(".").value();
  // In "link/./new/" the part that exists is "link/.", which becomes `real`; "new/" is added with
  // its slash. In "link/sub/../new" the ".." is resolved too, as "sub" exists. A relative path
  // comes back absolute, from the working directory.
  const struct {
    std::string path;
    std::string resolved;
  } kCases[] = {
      {dir / "link", real},
      {dir / "link/sub", real + "/sub"},
      {dir / "link/new/deeper", real + "/new/deeper"},
      {dir / "link/./new/", real + "/new/"},
      {dir / "link/sub/../new", real + "/new"},
      {"/", "/"},
      {"no-such-folder-here/a", here + "/no-such-folder-here/a"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResolvedPath(c.path), c.resolved);
  }
}

TEST(FileSystemTest, MakeFoldersCreatesAllParents) {
  TempDir dir;
  EXPECT_TRUE(Done(MakeFolders(dir / "a/b/c")));
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_TRUE(Done(MakeFolders(dir / "a/x/y/")));
  EXPECT_TRUE(DirectoryExists(dir / "a/x/y"));
  EXPECT_TRUE(Done(MakeFolders(dir / "a/b/c")));  // already there

  WriteFile(dir / "file", "");
  EXPECT_EQ(ErrorOf(MakeFolders(dir / "file/sub")), ENOTDIR);
  // A file in the place of the last folder is an error too, unlike the folder already there above,
  // and gives the same ENOTDIR as a file further up.
  EXPECT_EQ(ErrorOf(MakeFolders(dir / "file")), ENOTDIR);
}

TEST(FileSystemTest, StatEntryFollowsLinksOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir / "target.txt", "a longer content than the link");
  // The set-user-ID bit is included so that the mode check below notices if bits above 0777 get
  // lost.
  ASSERT_EQ(chmod((dir / "target.txt").c_str(), 04750), 0);
  Symlink("target.txt", dir / "link");
  testing::SetMtime(dir / "target.txt", 1'600'000'000);
  testing::SetMtime(dir / "link", 1'700'000'000, 250);

  const auto link = StatEntry(dir / "link", Links::kNoFollow);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->kind, EntryKind::kLink);
  // A link's own size is the length of the path it holds: 10 for "target.txt", against the 30
  // bytes of the file.
  EXPECT_EQ(link->size, static_cast<int64_t>(std::string("target.txt").size()));
  EXPECT_EQ(link->mtime.tv_sec, 1'700'000'000);
  EXPECT_EQ(link->mtime.tv_nsec, 250);

  const auto target = StatEntry(dir / "link", Links::kFollow);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->kind, EntryKind::kFile);
  EXPECT_EQ(target->size, 30);
  EXPECT_EQ(target->mtime.tv_sec, 1'600'000'000);
  // `mode` holds the permission bits without the file type, which `kind` tells.
  EXPECT_EQ(target->mode, 04750u);
  EXPECT_EQ(target->owner, getuid());
  EXPECT_EQ(target->group, getgid());
  for (const Links links : {Links::kFollow, Links::kNoFollow}) {
    EXPECT_FALSE(StatEntry(dir / "missing", links));
  }
}

TEST(FileSystemTest, RealPathResolvesLinksAndDots) {
  TempDir dir;
  MakeDirs(dir / "real/sub");
  Symlink("real", dir / "link");
  const std::string real = *RealPath(dir / "real");
  // The ".." steps back from the resolved "sub" to `real`, and the slash at the end is dropped,
  // whereas ResolvedPath keeps it.
  EXPECT_EQ(RealPath(dir / "link/sub/../"), real);
  EXPECT_EQ(RealPath(dir / "link/sub"), real + "/sub");
  EXPECT_FALSE(RealPath(dir / "missing"));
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
  // "dangling" exists as a link but counts as neither file nor folder, just like "missing".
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
