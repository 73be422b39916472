// korvisto-cli where backups are kept in practice: a run of another process on the same target,
// a job folder that is gone, a run by a user who may not give files away, and a run as root in
// a home where another user planted links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "core/runs/commands.h"
#include "support/lock_holders.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliTargetSafetyTest : public testing::CliTreeTest {};

// One run per target folder for every home and every user: while a backup works there, a backup
// of root with another HOME, or of another user who may read the target folder, is refused with
// exit status 2 and a message that names the running backup, and changes nothing. Once that
// backup is killed, the target folder is free again.
TEST_F(CliTargetSafetyTest, ARunOnTheTargetRefusesRunsOfAnyHomeOrUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  MakeDirs(target());
  ASSERT_EQ(chmod(target().c_str(), 0755), 0);
  const std::string other_home = dir_ / "other-home";
  MakeDirs(other_home);
  ASSERT_EQ(chown(other_home.c_str(), kNobody, kNobody), 0);
  testing::Environment other_env = Env();
  other_env["HOME"] = other_home;
  other_env["XDG_RUNTIME_DIR"] = std::nullopt;
  const struct {
    const char* name;
    std::vector<std::string> launcher;
  } cases[] = {
      {"root with another HOME", {}},
      {"another user", {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<CliResult> refused;
    pid_t running = 0;
    // The pause in its scan keeps the backup working until it is killed; it holds the target
    // folder before it says that it searches.
    const CliResult killed =
        Run("backup", {"--pause", "600000", "-v"}, [&](pid_t pid, const CliResult& so_far) {
          if (refused || so_far.err.find(": Search files with Mask: ") == std::string::npos) return;
          running = pid;
          refused =
              testing::RunCli({"backup", "--config", config()}, other_env, nullptr, "", c.launcher);
          EXPECT_EQ(kill(pid, SIGKILL), 0);
        });
    ASSERT_TRUE(refused) << killed.out << killed.err;
    EXPECT_EQ(killed.status, -1);
    EXPECT_EQ(refused->status, 75);  // busy: try again later
    const LockHolder holder{.pid = running,
                            .program = "korvisto-cli",
                            .user = testing::TestProcessHolder(getpid()).user};
    EXPECT_EQ(refused->err, "korvisto-cli: " + TargetBusyText(target(), holder) + "\n");
    EXPECT_FALSE(fs::exists(other_home + "/.config/Tandrel/korvisto/korvisto.ini"));
  }
  const CliResult done = Run("backup", {});
  EXPECT_EQ(done.status, 0) << done.err;
  ExpectMirrored("src/a.txt");
}

TEST_F(CliTargetSafetyTest, MissingJobFolderIsAnError) {
  MakeDirs(target());
  std::string text = ReadFile(config());
  text.replace(text.find("Anzahl=1"), 8,
               "Anzahl=2\nVerzeichnis2=" + dir_ / "gone" + "\nFilter2=*.*\nAusschluss2=No");
  WriteFile(config(), text);
  const CliResult result = Run("backup", {});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(("\n" + result.err).find("\nFolder not found: " + dir_ / "gone" + "\n"),
            std::string::npos)
      << result.err;
  ExpectMirrored("src/a.txt");
  EXPECT_FALSE(fs::exists(app_data() + "korvisto.ini"));  // no date for an incomplete backup
}

// Run by a user who may not give files away, a backup of another user's set-ID program keeps
// the data but never the set-ID bits: the copy belongs to the user who ran it.
TEST_F(CliTargetSafetyTest, UnprivilegedRunNeverLeavesASetIdCopyOfAnotherOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare files of two users";
  constexpr uid_t kNobody = 65534;
  WriteFile(dir_ / "src/tool", "#!/bin/sh\n");
  ASSERT_EQ(chmod((dir_ / "src/tool").c_str(), 06755), 0);
  ASSERT_EQ(chmod((dir_ / "src/sub/b.bin").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  for (const std::string& own : {home(), runtime(), target()}) {
    MakeDirs(own);
    ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0) << own;
  }
  const CliResult result = Run(
      "backup", {}, nullptr, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  struct stat copy {};
  ASSERT_EQ(stat(copy_of("src/tool").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_uid, kNobody);
  EXPECT_EQ(copy.st_mode & 07777, 0755u);
  EXPECT_EQ(ReadFile(copy_of("src/tool")), "#!/bin/sh\n");
  EXPECT_NE(result.err.find("Owners could not be kept on this target: " + target() + "/ (" +
                            std::strerror(EPERM) + "); set-ID bits were left off\n"),
            std::string::npos)
      << result.err;
}

// In a backup made by root, a user owns the mirror of her folder and may plant a link there to
// root-only files of the backup. Restoring her folder, or a folder below the link, as root reads
// nothing through that link: a clear error, nothing restored, exit 1.
TEST_F(CliTargetSafetyTest, RestoreFolderNeverReadsThroughALinkPlantedInTheBackup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare files of two users";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  WriteFile(dir_ / "src/root-only/key.txt", "root's secret");
  ASSERT_EQ(chmod((dir_ / "src/root-only").c_str(), 0700), 0);
  WriteFile(dir_ / "src/anna/Projects/deep/plan.txt", "anna's plan");
  for (const std::string own : {"src/anna", "src/anna/Projects", "src/anna/Projects/deep"}) {
    ASSERT_EQ(chown((dir_ / own).c_str(), kNobody, kNobody), 0) << own;
  }
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  // A backup that its users may browse for their own files.
  ASSERT_EQ(chmod(target().c_str(), 0755), 0);
  const std::string projects = copy_of("src/anna/Projects");
  const std::string plant =
      "rm -r '" + projects + "' && ln -s '" + copy_of("src/root-only") + "' '" + projects + "'";
  const std::string as_nobody =
      "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c \"" + plant + "\"";
  ASSERT_EQ(std::system(as_nobody.c_str()), 0) << as_nobody;
  struct stat link {};
  ASSERT_EQ(lstat(projects.c_str(), &link), 0);
  ASSERT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(link.st_uid, kNobody);

  const struct {
    const char* folder;  // the folder to restore, below dir_
  } cases[] = {{"src/anna/Projects"}, {"src/anna/Projects/deep"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string root = dir_ / "restored";
    fs::remove_all(root);
    MakeDirs(root);
    const CliResult result = Run("restore-folder", {dir_ / c.folder, "--to", root});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("Cannot read folder: " + copy_of(c.folder) +
                              " (a link stands in place of a folder)\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(fs::is_empty(root));
  }
}

// Run as root with another user's HOME (sudo -E), korvisto-cli writes neither its configuration
// nor its message file through a link of that user: one line says why, exit 2, and the file the
// link leads to stays as it was. The user's own link, in a run as that user, is written through.
TEST_F(CliTargetSafetyTest, OwnFilesAreNotWrittenThroughALinkOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to prepare files of two users";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  MakeDirs(target());
  const std::string moved = dir_ / "moved";  // a target folder that only a written file names
  MakeDirs(moved);
  const std::string original = ReadFile(config());
  const struct {
    const char* name;
    const char* file;  // in the per-user folder, a link of kNobody
    std::vector<std::string> args;
    bool as_link_owner;
    int status;
    std::string err;  // with LINK for the link's path
  } cases[] = {
      {"configuration",
       "korvisto.ini",
       {"target", moved},
       false,
       2,
       "korvisto-cli: LINK: is a link of another user, not followed\n"},
      {"message file",
       "Korvisto-Meldungen.txt",
       {"backup", "--config", config()},
       false,
       2,
       "korvisto-cli: cannot write the message file: LINK: is a link of another user, not "
       "followed\n"},
      {"configuration, run by the link's owner", "korvisto.ini", {"target", moved}, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::remove_all(dir_ / "dotfiles");
    const std::string link = app_data() + c.file;
    const std::string dotfile = dir_ / "dotfiles/" + c.file;
    WriteFile(dotfile, original);
    MakeDirs(app_data());
    ASSERT_EQ(symlink(dotfile.c_str(), link.c_str()), 0);
    for (const std::string& folder : {home(), dir_ / "dotfiles"}) {
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
      }
    }

    const std::vector<std::string> launcher =
        c.as_link_owner ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534",
                                                   "--clear-groups", "--"}
                        : std::vector<std::string>{};
    const CliResult result = testing::RunCli(c.args, Env(), nullptr, "", launcher);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    if (c.err.empty()) {
      EXPECT_NE(ReadFile(dotfile).find("Zielverzeichnis=" + moved), std::string::npos);
      EXPECT_TRUE(fs::is_symlink(link));
      continue;
    }
    std::string err = c.err;
    EXPECT_EQ(result.err, err.replace(err.find("LINK"), 4, link));
    EXPECT_EQ(ReadFile(dotfile), original);
  }
}

}  // namespace
}  // namespace korvisto
