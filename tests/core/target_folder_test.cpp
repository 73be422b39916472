/*
 * Exercises TargetFolder on real temporary folders: it finds the folder that a path lies in below
 * a fixed base and hands back a descriptor and the last name. Most tests go through Write, which
 * has missing folders created and then makes the file relative to that descriptor; Look and Remove
 * are then tried on such paths. The two table tests give plain strings to NamesBelow and
 * MirrorFolders. Modes and syncing belong after the writes, so those tests write first and then
 * call ApplyFolderModes or SyncWritten.
 */
#include "core/platform/target_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/os.h"
#include "support/fault_os.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::FaultOs;
using testing::MakeDirs;
using testing::OsCall;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Uses lstat, so a link would show its own bits and not those of its goal. The mask keeps setuid,
// setgid and sticky, which the 02750 folder needs. A failed lstat is only recorded as a test
// failure: the caller goes on with 0 from the zeroed struct.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Writes `content` as `path` below `target`; returns the failure, if any.
Status Write(TargetFolder& target, const std::string& path, const std::string& mirror = {}) {
  const Result<TargetFolder::Place> folder =
      target.OpenFolderOf(path, MissingFolders::kCreate, mirror);
  if (!folder) return folder.failure();
  // O_EXCL makes a second write to the same path fail with EEXIST, so a test that repeats a path
  // must remove the file in between. The name comes from the Place and not from the path, as it
  // may be stored differently from how it was asked for.
  const int fd = openat(folder->fd, folder->name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return Failure::System(errno);
  close(fd);
  return Status::Ok();
}

TEST(TargetFolderTest, NamesBelowTheBase) {
  // Whole names are compared, not leading bytes, which is why /backupX is not below /backup.
  // Doubled slashes count as one, "." and ".." are refused instead of resolved, and the base
  // itself has no name below it, so it gives nullopt and not an empty list.
  const struct {
    const char* base;
    const char* path;
    std::optional<std::vector<std::string>> names;
  } kCases[] = {
      {"/backup", "/backup/home/anna/a.txt", std::vector<std::string>{"home", "anna", "a.txt"}},
      {"/backup/", "/backup/a.txt", std::vector<std::string>{"a.txt"}},
      {"/backup/", "/backup//server/share/a", std::vector<std::string>{"server", "share", "a"}},
      {"/", "/home/a.txt", std::vector<std::string>{"home", "a.txt"}},
      {"/backup", "/backupX/a.txt", std::nullopt},
      {"/backup", "/other/a.txt", std::nullopt},
      {"/backup", "/backup/", std::nullopt},
      {"/backup", "/backup/home/../../etc/passwd", std::nullopt},
      {"/backup", "/backup/./a.txt", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.path);
    EXPECT_EQ(NamesBelow(c.base, c.path), c.names);
  }
}

// A path that names no place below the base is opened nowhere, and the failure says so.
TEST(TargetFolderTest, APathOutsideTheBaseFailsAsOutside) {
  TempDir dir;
  TargetFolder target(dir / "backup", LinksBelowBase::kRefuse);
  for (const std::string& path : {dir / "other/a.txt", dir / "backup/../a.txt", dir / "backup/"}) {
    SCOPED_TRACE(path);
    // Creating is asked for on purpose: the refusal has to come before the first folder is made,
    // which the checks after the loop confirm.
    const Result<TargetFolder::Place> folder = target.OpenFolderOf(path, MissingFolders::kCreate);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.failure(), Failure::Own(Failure::Kind::kOutsideBase));
    EXPECT_EQ(ReasonText(folder.failure()), "lies outside the folder that the run works in");
  }
  EXPECT_FALSE(fs::exists(dir / "other"));
  EXPECT_FALSE(fs::exists(dir / "backup"));
}

TEST(TargetFolderTest, MirrorFoldersMatchFromTheEnd) {
  // The result has one entry per folder, outermost first, and an empty one where no mirror folder
  // fits. For home, anna, docs against /backup/docs/a.txt, docs fits docs and gives /backup/docs;
  // anna does not fit backup, so it and home above it stay empty.
  const struct {
    std::vector<std::string> folders;
    const char* mirror;
    std::vector<std::string> expected;
  } kCases[] = {
      {{"home", "anna"}, "/home/anna/a.txt", {"/home", "/home/anna"}},
      {{"docs"}, "/home/anna/docs/a.txt", {"/home/anna/docs"}},
      {{"home", "anna", "docs"}, "/backup/docs/a.txt", {"", "", "/backup/docs"}},
      {{"x", "docs"}, "/y/a.txt", {"", ""}},
      {{"docs"}, "", {""}},
      {{}, "/a.txt", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mirror);
    EXPECT_EQ(MirrorFolders(c.folders, c.mirror), c.expected);
  }
}

// A link below the base, to a folder or to anything, never takes a write elsewhere; the base
// itself may be a link.
TEST(TargetFolderTest, LinkBelowTheBaseIsRefusedAndTheBaseMayBeOne) {
  TempDir dir;
  MakeDirs(dir / "outside");
  MakeDirs(dir / "backup/home");
  fs::create_symlink(dir / "outside", dir / "backup/home/anna");
  fs::create_symlink(dir / "outside", dir / "backup/dangling-or-not");
  fs::create_symlink(dir / "backup", dir / "backup-link");
  for (const std::string& base : {dir / "backup", dir / "backup-link"}) {
    SCOPED_TRACE(base);
    TargetFolder target(base);
    EXPECT_EQ(Write(target, base + "/home/anna/a.txt"), Failure::Own(Failure::Kind::kLinkOnTheWay));
    // Here a folder would have to be created behind the link, so following it would leave "new" in
    // the outside folder even if the file failed.
    EXPECT_EQ(Write(target, base + "/home/anna/new/a.txt"),
              Failure::Own(Failure::Kind::kLinkOnTheWay));
    EXPECT_EQ(Write(target, base + "/dangling-or-not/a.txt"),
              Failure::Own(Failure::Kind::kLinkOnTheWay));
    EXPECT_FALSE(target.Look(base + "/home/anna/a.txt"));
    EXPECT_EQ(target.Remove(base + "/home/anna/a.txt"), Failure::Own(Failure::Kind::kLinkOnTheWay));
    // The refusals before do not spoil the object: a path beside the link still works.
    EXPECT_TRUE(Done(Write(target, base + "/home/ok.txt")));
    // Both bases lead to the same folder, so the second round could not create this file if it
    // stayed.
    fs::remove(dir / "backup/home/ok.txt");
  }
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

// New folders are private until the end, then get the bits of the folders they mirror; folders
// that were there keep theirs.
TEST(TargetFolderTest, CreatedFoldersTakeTheModesOfTheirMirrorsAtTheEnd) {
  TempDir dir;
  WriteFile(dir / "src/open/private/deep/a.txt", "a");
  ASSERT_EQ(chmod((dir / "src/open").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "src/open/private").c_str(), 0700), 0);
  ASSERT_EQ(chmod((dir / "src/open/private/deep").c_str(), 02750), 0);
  // The slash operator binds before the plus, so this is the full source path repeated below
  // backup. It exists before the write and so counts as a folder that was there.
  MakeDirs(dir / "backup" + dir / "src");
  // A mode unlike any of the source folders, so that a wrongly applied mode would show.
  ASSERT_EQ(chmod((dir / "backup" + dir / "src").c_str(), 0711), 0);
  TargetFolder target(dir / "backup");
  const std::string source = dir / "src/open/private/deep/a.txt";
  const std::string copy = dir / "backup" + source;
  ASSERT_TRUE(Done(Write(target, copy, source)));

  const std::string copies = dir / "backup" + dir / "src";
  for (const char* folder : {"/open", "/open/private", "/open/private/deep"}) {
    EXPECT_EQ(Mode(copies + folder), 0700u) << folder;
  }
  const RefusedAttributes refused = target.ApplyFolderModes();
  EXPECT_FALSE(refused.any());
  EXPECT_EQ(Mode(copies), 0711u);  // there before: left as it was
  EXPECT_EQ(Mode(copies + "/open"), 0755u);
  EXPECT_EQ(Mode(copies + "/open/private"), 0700u);
  EXPECT_EQ(Mode(copies + "/open/private/deep"), 02750u);
  EXPECT_TRUE(fs::exists(copy));
}

TEST(TargetFolderTest, MissingBaseIsCreatedPrivateOnlyForWriting) {
  TempDir dir;
  TargetFolder target(dir / "new/backup");
  // Looking comes before the first write, to show that it creates no part of the base.
  EXPECT_FALSE(target.Look(dir / "new/backup/a.txt"));
  EXPECT_FALSE(fs::exists(dir / "new"));
  ASSERT_TRUE(Done(Write(target, dir / "new/backup/a.txt")));
  EXPECT_EQ(Mode(dir / "new/backup"), 0700u);
  EXPECT_EQ(target.Look(dir / "new/backup/a.txt")->kind, EntryKind::kFile);
}

// Deeper than the levels kept open, folders are opened one below the other again: a tree of any
// depth costs a bounded number of descriptors.
TEST(TargetFolderTest, DeepTreesAndSiblingsAreReached) {
  TempDir dir;
  std::string deep = dir / "backup";
  for (int level = 0; level < 150; ++level) deep += "/d";
  TargetFolder target(dir / "backup");
  // The second name is a sibling at the bottom, reached after the first has been opened 150 levels
  // down.
  for (const char* name : {"a", "b"}) {
    ASSERT_TRUE(Done(Write(target, deep + "/" + name + "/f"))) << name;
  }
  ASSERT_TRUE(Done(Write(target, deep + "/g")));
  // Back to the top with the same object, after the deep folders.
  ASSERT_TRUE(Done(Write(target, dir / "backup/top")));
  for (const std::string& file : {deep + "/a/f", deep + "/b/f", deep + "/g", dir / "backup/top"}) {
    EXPECT_TRUE(target.Look(file)) << file.substr(file.size() - 10);
  }
  fs::remove_all(dir / "backup");
}

// One syncfs per file system written to, and only once something was written.
TEST(TargetFolderTest, SyncsEachFileSystemWrittenToOnce) {
  TempDir dir;
  WriteFile(dir / "backup/old.txt", "x");
  FaultOs os;
  const ScopedOs installed(os);
  TargetFolder target(dir / "backup");
  // The result does not matter: this only shows that reading alone leaves nothing to sync.
  target.Look(dir / "backup/old.txt");
  EXPECT_TRUE(Done(target.SyncWritten()));
  EXPECT_EQ(os.Calls(OsCall::kSyncfs), 0);
  for (const char* name : {"/a/1", "/a/2", "/b/3"}) {
    ASSERT_TRUE(Done(Write(target, dir / "backup" + name)));
  }
  EXPECT_TRUE(Done(target.SyncWritten()));
  // Three files in two folders lie on one file system, hence one call.
  EXPECT_EQ(os.Calls(OsCall::kSyncfs), 1);

  // Nothing is written in between, so the failure also shows that a later call syncs the file
  // system again.
  os.FailNth(OsCall::kSyncfs, 1, EIO);
  EXPECT_EQ(target.SyncWritten(), Failure::System(EIO));
}

// Names that the rules refuse are opened and created under their stored names, on every level;
// a stored name longer than a file system takes fails with its own reason.
TEST(TargetFolderTest, NamesAreStoredAsTheRulesSay) {
  const TempDir dir;
  const NameRules rules{.refused_characters = "?:", .refuses_controls = true};
  TargetFolder target(dir / "backup", LinksBelowBase::kRefuse, rules);
  // Both the folder and the file carry a refused character, so each level has to be converted.
  ASSERT_TRUE(Done(Write(target, dir / "backup/Who?/10:30.txt")));
  EXPECT_TRUE(fs::exists(dir / "backup/Who？/10：30.txt"));
  // Callers keep using the original path; Look and Remove convert it just as the write did.
  const std::optional<FileStat> look = target.Look(dir / "backup/Who?/10:30.txt");
  ASSERT_TRUE(look);
  EXPECT_EQ(look->kind, EntryKind::kFile);
  EXPECT_TRUE(Done(target.Remove(dir / "backup/Who?/10:30.txt")));
  EXPECT_FALSE(fs::exists(dir / "backup/Who？/10：30.txt"));

  // Each question mark is stored as a full-width one of three UTF-8 bytes, so 100 characters that
  // would fit as they are become 300 bytes, over the usual limit of 255 for a name.
  const std::string long_name(100, '?');  // 300 bytes stored
  const Result<TargetFolder::Place> too_long =
      target.OpenFolderOf(dir / ("backup/" + long_name), MissingFolders::kCreate);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.failure().kind, Failure::Kind::kStoredNameTooLong);
  // The same name as a folder on the way, not as the last name, fails for the same reason.
  EXPECT_EQ(Write(target, dir / ("backup/" + long_name + "/a.txt")),
            Failure::Own(Failure::Kind::kStoredNameTooLong));
}

}  // namespace
}  // namespace korvisto
