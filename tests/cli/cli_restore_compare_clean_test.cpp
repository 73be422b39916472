/*
 * Runs restore, compare and clean on a tree that has just been backed up and checks exit status,
 * messages and the files left behind. CliRunsTest makes that backup before each test; a test then
 * changes a source, a copy or the configuration and runs a command on it. Most of the checks on
 * previews compare what was announced with what is on disk afterwards. OpenByNames and ReadByNames
 * serve the one test whose paths are too long for an ordinary open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// Each test starts from a complete backup of the tree.
class CliRunsTest : public testing::CliTreeTest {
 protected:
  // The target folder is made first because a backup without --yes refuses one that does not
  // exist. A constructor cannot use the ASSERT macros, which return from the function, so a failed
  // backup is reported here but the test still goes on.
  CliRunsTest() {
    testing::MakeDirs(target());
    const CliResult backup = Run("backup", {});
    EXPECT_EQ(backup.status, 0) << backup.err;
  }

  // Source paths are absolute and are hung below this folder whole, so a restored a.txt is found
  // at root() + dir_ / "src/a.txt". The folder is not created here.
  std::string root() const { return dir_ / "root"; }
};

// Opens the file at `path`, of any length, one name at a time (the kernel takes no path of
// PATH_MAX bytes or more at once); missing folders are created with O_CREAT in `flags`.
int OpenByNames(const std::string& path, int flags) {
  // O_PATH gives a handle that serves only as the starting point for the next name; nothing is
  // read through it.
  int folder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::vector<std::string> names = [&] {
    std::vector<std::string> parts;
    for (const auto& part : fs::path(path)) {
      if (part != "/") parts.push_back(part);
    }
    return parts;
  }();
  // Walks down all names but the last. The next folder is opened before the current one is closed,
  // as it is looked up relative to it, so only one handle is kept from step to step.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    // The result is not looked at, because a folder that already exists is the usual case; if
    // creating one really failed, the openat below fails as well.
    if ((flags & O_CREAT) != 0) mkdirat(folder, names[i].c_str(), 0755);
    const int next = openat(folder, names[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    if (next < 0) return -1;
    folder = next;
  }
  // The caller's flags apply to the last name only, and the mode 0644 matters only when the file
  // is created. The descriptor belongs to the caller, who has to close it.
  const int file = openat(folder, names.back().c_str(), flags | O_CLOEXEC, 0644);
  close(folder);
  return file;
}

std::string ReadByNames(const std::string& path) {
  const int fd = OpenByNames(path, O_RDONLY);
  // The reason is returned as if it were the content, so that it appears in the message of the
  // comparison that fails.
  if (fd < 0) return "(cannot open: " + std::string(strerror(errno)) + ")";
  std::string content(64, '\0');
  // A failed read gives -1, which is raised to 0 and leaves an empty string instead of a huge
  // size. Anything beyond 64 bytes would be cut off; the test writes 9.
  content.resize(static_cast<size_t>(std::max<ssize_t>(read(fd, content.data(), 64), 0)));
  close(fd);
  return content;
}

// Without --mode only missing files are restored, so of the three files in the backup the one
// already below the root is kept and 2 are copied. With --mode 4 the existing one is replaced too.
TEST_F(CliRunsTest, RestoreRecreatesTheSourcePathsBelowTheRoot) {
  WriteFile(root() + dir_ / "src/a.txt", "kept");
  const CliResult missing_only = Run("restore", {"--to", root()});
  EXPECT_EQ(missing_only.status, 0) << missing_only.err;
  EXPECT_EQ(ReadFile(root() + dir_ / "src/a.txt"), "kept");
  // Compared inside EXPECT_TRUE, so that a failure does not print 100000 bytes twice.
  EXPECT_TRUE(ReadFile(root() + dir_ / "src/sub/b.bin") == ReadFile(dir_ / "src/sub/b.bin"));
  EXPECT_NE(
      missing_only.out.find(copy_of("src/sub/b.bin") + " → " + root() + dir_ / "src/sub/b.bin"),
      std::string::npos);
  EXPECT_NE(missing_only.out.find(": Restore finished 2 Files copied"), std::string::npos);

  const CliResult overwrite = Run("restore", {"--to", root(), "--mode", "4"});
  EXPECT_EQ(overwrite.status, 0) << overwrite.err;
  EXPECT_EQ(ReadFile(root() + dir_ / "src/a.txt"), "alpha");
  // The line expected for a replaced file names the existing file first and the copy second, the
  // reverse of the line for a missing one above.
  EXPECT_NE(overwrite.out.find(root() + dir_ / "src/a.txt" + " → " + copy_of("src/a.txt")),
            std::string::npos);
}

TEST_F(CliRunsTest, RestoreDryRunsListWhatWouldBeWrittenAndChangeNothing) {
  // One source is gone and one differs, so the preview has to show both of its endings, "(new)"
  // and "(replace)".
  fs::remove(dir_ / "src/sub/b.bin");
  WriteFile(dir_ / "src/a.txt", "changed");
  // Taken before the previews and compared after them: a dry run must not write to the message
  // file either.
  const std::string messages = ReadFile(app_data() + "Korvisto-Meldungen.txt");
  const CliResult all = Run("restore", {"--dry-run", "--mode", "4"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find(copy_of("src/a.txt") + " → " + dir_ / "src/a.txt" + " (replace)\n"),
            std::string::npos)
      << all.out;
  EXPECT_NE(all.out.find(copy_of("src/sub/b.bin") + " → " + dir_ / "src/sub/b.bin" + " (new)\n"),
            std::string::npos)
      << all.out;
  EXPECT_EQ(all.out.find("Start Restore"), std::string::npos);

  const CliResult sub = Run("restore-folder", {dir_ / "src/sub", "--dry-run"});
  EXPECT_EQ(sub.status, 0) << sub.err;
  // The whole output is compared, so a.txt, which lies outside the folder asked for, must not be
  // listed although it differs.
  EXPECT_EQ(sub.out, copy_of("src/sub/b.bin") + " → " + dir_ / "src/sub/b.bin" + " (new)\n");

  EXPECT_EQ(ReadFile(dir_ / "src/a.txt"), "changed");
  EXPECT_FALSE(fs::exists(dir_ / "src/sub/b.bin"));
  EXPECT_EQ(ReadFile(app_data() + "Korvisto-Meldungen.txt"), messages);

  // A folder name of blanks only is an error of usage with status 2, not a request to restore
  // everything.
  const CliResult blank = Run("restore-folder", {" "});
  EXPECT_EQ(blank.status, 2);
  EXPECT_NE(blank.err.find("No folder is given to restore."), std::string::npos) << blank.err;
}

// A preview names the refusals, errors and links that its run meets, and exits as it does; a
// link of root below the root is followed by both.
TEST_F(CliRunsTest, PreviewsSayWhatTheRunDoesAndExitAsItWould) {
  // Changing the owner of a link to another user takes root's rights, and without that the second
  // case could not be set up.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a link of another user";
  // The link takes the place of the first folder below the root, which works only while the test's
  // tree lies below /tmp.
  const std::string foreign = root() + "/tmp";
  const std::string foreign_place = root() + dir_ / "src/a.txt";
  const struct {
    const char* name;
    std::string command;
    std::vector<std::string> args;
    std::function<void()> prepare;
    int status;
    std::string line;  // on standard error in the preview, on standard output in the run
  } cases[] = {
      {"clean beyond --max-delete",
       "clean",
       {"--max-delete", "1"},
       [&] {
         // Two files without a source against a limit of one. Nothing may be deleted here, and the
         // later cases rely on that, since they restore from the copy of a.txt.
         fs::remove(dir_ / "src/a.txt");
         fs::remove(dir_ / "src/caf\xE9.txt");
       },
       1,
       "2 files would be deleted, more than --max-delete 1 allows; nothing was deleted."},
      {"restore through another user's link",
       "restore",
       {"--to", root()},
       [&] {
         testing::MakeDirs(root() + "-real");
         testing::MakeDirs(root());
         fs::create_directory_symlink(root() + "-real", foreign);
         // Changes the link itself and not the folder it points to. A failed ASSERT leaves only
         // this lambda, not the test.
         ASSERT_EQ(lchown(foreign.c_str(), 65534, 65534), 0);
       },
       1,
       "Error at: " + copy_of("src/a.txt") + " → " + foreign_place +
           " (a link stands in place of a folder)"},
      {"restore through root's link",
       "restore",
       {"--to", root() + "3"},
       [&] {
         // The same arrangement, but the link keeps its owner, root, and is therefore followed.
         testing::MakeDirs(root() + "3-real/tmp");
         testing::MakeDirs(root() + "3");
         fs::create_directory_symlink(root() + "3-real/tmp", root() + "3/tmp");
       },
       0,
       copy_of("src/a.txt") + " → " + root() + "3" + dir_ / "src/a.txt"},
      {"restore a link in the backup as a link",
       "restore",
       {"--to", root() + "2"},
       [&] { fs::create_symlink("/etc/hostname", copy_of("src/link")); },
       0,
       copy_of("src/link") + " → " + root() + "2" + dir_ / "src/link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The changes of earlier cases stay in place, which is why each restore has a root folder of
    // its own.
    c.prepare();
    std::vector<std::string> preview_args = c.args;
    preview_args.push_back("--dry-run");
    // The preview comes first because the run changes the tree: after a restore, its files would
    // no longer be missing and a preview would have nothing to announce.
    const CliResult preview = Run(c.command, preview_args);
    EXPECT_EQ(preview.status, c.status) << preview.out << preview.err;
    // Both outputs are searched together, as the same line can go to different streams in a
    // preview and in a run.
    EXPECT_NE((preview.out + preview.err).find(c.line), std::string::npos)
        << preview.out << preview.err;
    const CliResult run = Run(c.command, c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.line), std::string::npos) << run.out << run.err;
  }
  // Nothing was written through the other user's link. The checks after it show that a link in the
  // backup came back as a link with the same target, and that root's own link led to the folder
  // behind it.
  EXPECT_TRUE(fs::is_empty(root() + "-real"));
  EXPECT_EQ(fs::read_symlink(root() + "2" + dir_ / "src/link").string(), "/etc/hostname");
  EXPECT_EQ(ReadFile(root() + "3-real" + dir_ / "src/a.txt"), "alpha");
}

TEST_F(CliRunsTest, RestoreWithThePrefixStaysBelowItsRoot) {
  const std::string prefix = dir_ / "src/";
  // A second backup, this time with the source path cut off, so that a.txt lies directly below the
  // target and restore has to work with the same prefix.
  ASSERT_EQ(Run("backup", {"--prefix", prefix}).status, 0);
  // Gives the live file a content that --mode 4 would overwrite if the restore went to the
  // original place instead of the root.
  WriteFile(dir_ / "src/a.txt", "live and newer");
  const CliResult restored = Run("restore", {"--prefix", prefix, "--to", root(), "--mode", "4"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(ReadFile(dir_ / "src/a.txt"), "live and newer");
  // The prefix is cut off here too: the file lies right below the root, without the path of its
  // source folder.
  EXPECT_EQ(ReadFile(root() + "/a.txt"), "alpha");
}

TEST_F(CliRunsTest, RestoreFolderTakesSourceFoldersAndFoldersOfTheBackup) {
  // The copy is now the only one left, so the content found afterwards can only come from the
  // backup.
  fs::remove_all(dir_ / "src/sub");
  const CliResult in_place = Run("restore-folder", {dir_ / "src/sub"});
  EXPECT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_TRUE(ReadFile(dir_ / "src/sub/b.bin") == std::string(100000, 'b')) << in_place.out;

  // A folder inside the backup is translated back to its source path before that is put below the
  // root. The sibling a.txt must not come along, as the last check shows.
  const CliResult mapped = Run("restore-folder", {copy_of("src/sub"), "--to", root()});
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_TRUE(ReadFile(root() + dir_ / "src/sub/b.bin") == std::string(100000, 'b')) << mapped.out;
  EXPECT_FALSE(fs::exists(root() + dir_ / "src/a.txt"));
}

TEST_F(CliRunsTest, CompareExitsOneWhenACopyDiffers) {
  const CliResult same = Run("compare", {"--hash"});
  EXPECT_EQ(same.status, 0) << same.err;
  // The line break in front belongs to the search: without it, "10 Files gave Errors" would match
  // as well.
  EXPECT_NE(same.out.find("\n0 Files gave Errors\n"), std::string::npos);

  // Six bytes against the five of "alpha". A different length is found without --hash, which is
  // why the next run leaves it out.
  WriteFile(copy_of("src/a.txt"), "ALPHA!");
  const CliResult differs = Run("compare", {});
  EXPECT_EQ(differs.status, 1);
  EXPECT_NE(differs.out.find("Different filelength at: " + dir_ / "src/a.txt" + " (5 Bytes) and " +
                             copy_of("src/a.txt") + " (6 Bytes)"),
            std::string::npos);
  EXPECT_NE(differs.out.find("\n1 Files gave Errors\n"), std::string::npos);
}

// A copy's path below the target is longer than its source's by the target's own path, so a
// source path just below PATH_MAX gives a copy that no single call can name: restore and compare
// reach it as the backup wrote it, folder by folder.
TEST_F(CliRunsTest, RestoreAndCompareReachCopiesWithPathsLongerThanPathMax) {
  std::string deep = dir_ / "src";
  while (deep.size() + 201 + 20 < PATH_MAX) deep += "/" + std::string(200, 'd');
  // Fills the path up to an exact length. The 11 are the slash before this name, the nine
  // characters of "/long.txt" and one for the terminating zero. With a PATH_MAX of 4096 this
  // brings deep to 4086 characters and file to 4095. The loop before it ends late enough that the
  // name made here stays within the 255 bytes a file name may have.
  deep += "/" + std::string(PATH_MAX - 11 - deep.size(), 'p');
  const std::string file = deep + "/long.txt";
  ASSERT_EQ(file.size(), PATH_MAX - 1);
  ASSERT_GE((target() + file).size(), PATH_MAX);
  // Creates the folders on the way too, since O_CREAT is among the flags.
  const int source = OpenByNames(file, O_WRONLY | O_CREAT);
  ASSERT_GE(source, 0);
  ASSERT_EQ(write(source, "long path", 9), 9);
  close(source);
  const CliResult backup = Run("backup", {});
  ASSERT_EQ(backup.status, 0) << backup.out;
  ASSERT_EQ(ReadByNames(target() + file), "long path");

  const CliResult restore = Run("restore", {"--to", root()});
  EXPECT_EQ(restore.status, 0) << restore.out;
  EXPECT_EQ(ReadByNames(root() + file), "long path");

  // The same length and time, another content: only the content check can tell.
  const int copy = OpenByNames(target() + file, O_RDWR);
  ASSERT_GE(copy, 0);
  struct stat before;
  ASSERT_EQ(fstat(copy, &before), 0);
  // Overwrites four of the nine bytes in place, so the length stays the same but the time of
  // change moves on.
  ASSERT_EQ(pwrite(copy, "LONG", 4, 0), 4);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // Puts the old times back, and has to come after the write, which would set a new one. Otherwise
  // compare could report the time and the content check would go untested.
  ASSERT_EQ(futimens(copy, times), 0);
  close(copy);
  const CliResult compare = Run("compare", {"--hash"});
  EXPECT_EQ(compare.status, 1) << compare.out;
  EXPECT_NE(compare.out.find("Different Hash-Code at: " + file + " und " + target() + file),
            std::string::npos)
      << compare.out;
  EXPECT_NE(compare.out.find("\n1 Files gave Errors\n"), std::string::npos) << compare.out;
}

// A health check with compare --json never passes on a backup that is not there: a missing
// target folder exits with 3, or with --yes with 1 and its line; a missing job folder with 1.
TEST_F(CliRunsTest, CompareFailsWhenTheBackupOrAJobFolderIsMissing) {
  // Kept because the loop needs the original target path to find it in the text of the
  // configuration.
  const std::string backup = target();
  const struct {
    const char* name;
    std::string target;  // the configuration's target folder
    std::string job;     // the configuration's job folder
    std::vector<std::string> args;
    int status;
    int errors;
    std::string line;  // what standard output or standard error holds
  } cases[] = {
      {"target missing",
       dir_ / "unplugged",
       dir_ / "src",
       {"--json"},
       3,
       0,
       "The target folder " + dir_ / "unplugged" + " does not exist yet."},
      {"target missing, --yes",
       dir_ / "unplugged",
       dir_ / "src",
       {"--json", "--yes"},
       1,
       1,
       "Folder not found: " + dir_ / "unplugged"},
      {"job folder missing",
       backup,
       dir_ / "gone",
       {"--json"},
       1,
       1,
       "Folder not found: " + dir_ / "gone"},
  };
  // Read once before the loop; each case edits a fresh copy, so a missing target from one case
  // does not carry over into the next.
  const std::string base = ReadFile(config());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = base;
    text.replace(text.find(backup), backup.size(), c.target);
    // The 13 is the length of "Verzeichnis1=". The key is part of the search so that exactly this
    // entry is replaced, and not another place where the path occurs.
    text.replace(text.find("Verzeichnis1=" + dir_ / "src"), 13 + (dir_ / "src").size(),
                 "Verzeichnis1=" + c.job);
    WriteFile(config(), text);
    const CliResult result = Run("compare", c.args);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(c.line), std::string::npos)
        << result.out << result.err;
    // The status inside the JSON must agree with that of the process. A refusal with 3 counts no
    // errors because no comparison took place, while a missing folder met by the run counts as 1.
    EXPECT_NE(result.out.find("\"exit_status\":" + std::to_string(c.status) +
                              ",\"copied\":0,\"deleted\":0,\"differences\":[],\"errors\":" +
                              std::to_string(c.errors)),
              std::string::npos)
        << result.out;
    // Even with --yes, compare must not create the missing target; an empty folder there would
    // look like a backup.
    EXPECT_FALSE(fs::exists(dir_ / "unplugged"));
  }
}

TEST_F(CliRunsTest, CleanDeletesOnlyFilesWhoseSourceIsGone) {
  fs::remove(dir_ / "src/a.txt");
  // A relative path, a folder that does not exist and a blank one are refused before anything is
  // deleted, though a.txt already has no source and would be a candidate.
  for (const char* bad_root : {"relative/root", "/no/such/root", " "}) {
    SCOPED_TRACE(bad_root);
    const CliResult refused = Run("clean", {"--root", bad_root});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("root folder"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::exists(copy_of("src/a.txt")));
  }

  const CliResult dry = Run("clean", {"--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  // Compared as a whole: one path and nothing else, as the other files still have their sources.
  EXPECT_EQ(dry.out, copy_of("src/a.txt") + "\n");
  EXPECT_TRUE(fs::exists(copy_of("src/a.txt")));

  fs::remove(dir_ / "src/caf\xE9.txt");
  // Two files are now due for deletion. The limit works as all or nothing: both copies must
  // remain, not just the one above the limit.
  const CliResult over_limit = Run("clean", {"--max-delete", "1"});
  EXPECT_EQ(over_limit.status, 1);
  EXPECT_NE(over_limit.err.find("2 files would be deleted, more than --max-delete 1 allows"),
            std::string::npos)
      << over_limit.err;
  EXPECT_TRUE(fs::exists(copy_of("src/a.txt")));
  EXPECT_TRUE(fs::exists(copy_of("src/caf\xE9.txt")));

  // A limit equal to the number of files lets the run through.
  const CliResult clean = Run("clean", {"--max-delete", "2"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_NE(clean.out.find("Deleted: " + copy_of("src/a.txt") + "\n"), std::string::npos);
  EXPECT_NE(clean.out.find(": Finish Delete/Clear Run 2 Files were deleted"), std::string::npos);
  EXPECT_FALSE(fs::exists(copy_of("src/a.txt")));
  EXPECT_TRUE(fs::exists(copy_of("src/sub/b.bin")));
}

TEST_F(CliRunsTest, CleanKeepsTheBackupOfASourceThatIsGone) {
  // Moving the whole folder away looks like a drive that is not mounted: every file in it seems
  // gone. Clean has to tell this from files deleted one by one and leave the backup alone.
  fs::rename(dir_ / "src", dir_ / "unmounted");
  const CliResult clean = Run("clean", {});
  EXPECT_EQ(clean.status, 1);
  EXPECT_NE(clean.err.find(": Nothing was deleted below " + copy_of("src/") +
                           ": the source folder " + dir_ / "src is missing\n"),
            std::string::npos)
      << clean.err;
  // The run still finishes and reports 0 files, while the status of 1 tells a script that
  // something was held back.
  EXPECT_NE(clean.out.find(": Finish Delete/Clear Run 0 Files were deleted"), std::string::npos);
  EXPECT_TRUE(fs::exists(copy_of("src/a.txt")));
}

// The message comes from reading the command line, so the status is 2, for wrong usage, and not 1,
// as for a run with errors.
TEST_F(CliRunsTest, RefusesABadMode) {
  const CliResult result = Run("restore", {"--mode", "5"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--mode: needs a restore mode from 0 to 4"), std::string::npos);
}

}  // namespace
}  // namespace korvisto
