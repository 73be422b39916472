// korvisto-cli over source trees as users keep them: links between their own folders, folders
// they cannot enter, folders they made read-only, folders of unusual modes, and a stop while the
// tree is walked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class CliSourceWalkTest : public testing::CliTreeTest {
 protected:
  // Hands the tree, the home folder and the backup to uid 65534, who then runs the commands.
  void GiveTreeToNobody() {
    MakeDirs(target());
    MakeDirs(runtime());
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
  }
  CliResult RunAsNobody(const std::string& command, const std::vector<std::string>& args) {
    return Run(command, args, nullptr,
               {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  bool DateWritten() const {
    const std::string config = app_data() + "korvisto.ini";
    return fs::exists(config) && ReadFile(config).find("Datum=") != std::string::npos;
  }
};

// A link to one of the job folder's own folders, in either listing order, leaves that folder
// at its own path in the backup, where restore-folder finds it, and stays a link beside it.
TEST_F(CliSourceWalkTest, EveryRealFolderIsBackedUpAtItsOwnPath) {
  for (const bool link_first : {true, false}) {
    SCOPED_TRACE(link_first ? "link made first" : "link made last");
    fs::remove_all(target());
    fs::remove_all(dir_ / "src/Docs");
    fs::remove_all(dir_ / "src/Documents");
    if (link_first) {
      ASSERT_EQ(symlink("Documents", (dir_ / "src/Docs").c_str()), 0);
    }
    WriteFile(dir_ / "src/Documents/letter.odt", "dear anna");
    if (!link_first) {
      ASSERT_EQ(symlink("Documents", (dir_ / "src/Docs").c_str()), 0);
    }

    const CliResult backup = Run("backup", {"--yes"});
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    EXPECT_EQ(ReadFile(copy_of("src/Documents/letter.odt")), "dear anna");
    EXPECT_TRUE(fs::is_symlink(copy_of("src/Docs")));
    EXPECT_EQ(fs::read_symlink(copy_of("src/Docs")).string(), "Documents");
    EXPECT_EQ(backup.out.find("Link passed over"), std::string::npos) << backup.out;
    EXPECT_EQ(backup.err.find("Link passed over"), std::string::npos) << backup.err;

    const std::string root = dir_ / (link_first ? "restored1" : "restored2");
    MakeDirs(root);
    const CliResult restore = Run("restore-folder", {dir_ / "src/Documents", "--to", root});
    EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
    EXPECT_EQ(ReadFile(root + dir_ / "src/Documents/letter.odt"), "dear anna");
  }
}

// A folder that its owner can list but not enter (mode 644 after a chmod -R) is named with the
// reason; the run is an error and records no date.
TEST_F(CliSourceWalkTest, FolderThatCannotBeEnteredIsAnErrorWithoutDate) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  WriteFile(dir_ / "src/locked/secret.txt", "inside");
  GiveTreeToNobody();
  ASSERT_EQ(chmod((dir_ / "src/locked").c_str(), 0644), 0);
  const CliResult result = RunAsNobody("backup", {});
  ASSERT_EQ(chmod((dir_ / "src/locked").c_str(), 0755), 0);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_NE(result.err.find("Cannot read folder: " + dir_ / "src/locked (" + std::strerror(EACCES) +
                            ")\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha");
  EXPECT_FALSE(DateWritten());
}

// A read-only source folder is mirrored read-only, and yet later runs of its owner add, replace
// and clean files in it, giving it its mode back each time.
TEST_F(CliSourceWalkTest, ReadOnlyFolderStaysUsableForItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  WriteFile(dir_ / "src/ro/a.txt", "first");
  GiveTreeToNobody();
  const auto read_only = [&](const std::string& change) {
    ASSERT_EQ(chmod((dir_ / "src/ro").c_str(), 0755), 0);
    if (change == "add") {
      WriteFile(dir_ / "src/ro/b.txt", "new");
      ASSERT_EQ(chown((dir_ / "src/ro/b.txt").c_str(), kNobody, kNobody), 0);
      WriteFile(dir_ / "src/ro/a.txt", "second");
      testing::SetMtime(dir_ / "src/ro/a.txt", time(nullptr) + 100, 0);
    } else if (change == "remove") {
      ASSERT_EQ(unlink((dir_ / "src/ro/b.txt").c_str()), 0);
    }
    ASSERT_EQ(chmod((dir_ / "src/ro").c_str(), 0555), 0);
  };
  read_only("");
  CliResult result = RunAsNobody("backup", {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(ModeOf(copy_of("src/ro")), 0555u);
  // The folders above the tree are root's, as /home is: their copies stay the user's, and the
  // run has nothing to say about owners.
  EXPECT_EQ(result.out.find("Owners could not be kept"), std::string::npos) << result.out;

  read_only("add");
  result = RunAsNobody("backup", {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(copy_of("src/ro/a.txt")), "second");
  EXPECT_EQ(ReadFile(copy_of("src/ro/b.txt")), "new");
  EXPECT_EQ(ModeOf(copy_of("src/ro")), 0555u);

  read_only("remove");
  result = RunAsNobody("clean", {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_FALSE(fs::exists(copy_of("src/ro/b.txt")));
  EXPECT_EQ(ModeOf(copy_of("src/ro")), 0555u);
}

// A folder that its owner may not enter while others may (root's, 0655) is mirrored so for the
// ordinary user who runs the backup, whom its copy then shuts out as well: the folders below it
// take their own modes first, while the run can still reach them.
TEST_F(CliSourceWalkTest, FoldersBelowOneItsOwnerCannotEnterTakeTheirModesToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  WriteFile(dir_ / "src/shared/deeper/deepest/a.txt", "alpha");
  GiveTreeToNobody();
  ASSERT_EQ(chown((dir_ / "src/shared").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((dir_ / "src/shared").c_str(), 0655), 0);
  ASSERT_EQ(chmod((dir_ / "src/shared/deeper").c_str(), 0750), 0);
  ASSERT_EQ(chmod((dir_ / "src/shared/deeper/deepest").c_str(), 0755), 0);

  const CliResult result = RunAsNobody("backup", {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(copy_of("src/shared/deeper/deepest/a.txt")), "alpha");
  EXPECT_EQ(ModeOf(copy_of("src/shared/deeper/deepest")), 0755u);
  EXPECT_EQ(ModeOf(copy_of("src/shared/deeper")), 0750u);
  EXPECT_EQ(ModeOf(copy_of("src/shared")), 0655u);
}

// A folder's set-user-ID bit means nothing on Linux and is not handed on to its copy; its
// set-group-ID bit, which gives new files the folder's group, is.
TEST_F(CliSourceWalkTest, AFoldersSetUserIdBitStaysWithTheSource) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  WriteFile(dir_ / "src/tools/run.sh", "#!/bin/sh\n");
  GiveTreeToNobody();
  ASSERT_EQ(chmod((dir_ / "src/tools").c_str(), 06755), 0);

  const CliResult result = RunAsNobody("backup", {});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(copy_of("src/tools/run.sh")), "#!/bin/sh\n");
  EXPECT_EQ(ModeOf(copy_of("src/tools")), 02755u);
}

// SIGTERM while the scan walks the tree (a pause on entering each folder keeps it there; the
// signal goes once the scan has said that it started) ends with the stop line in the log and the
// summary's message, and records no date.
TEST_F(CliSourceWalkTest, StopDuringTheScanIsSaid) {
  MakeDirs(target());
  for (int i = 0; i < 100; ++i) WriteFile(dir_ / ("src/many/" + std::to_string(i) + "/f"), "f");
  bool sent = false;
  const CliResult result = Run(
      "backup", {"--pause", "100", "--json", "-v"}, [&sent](pid_t pid, const CliResult& so_far) {
        if (!sent && so_far.err.find(": Search files with Mask: ") != std::string::npos) {
          sent = kill(pid, SIGTERM) == 0;
        }
      });
  ASSERT_TRUE(sent) << result.err;
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
  EXPECT_EQ(result.err.find("Start Backup"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(": Backup stopped, 0 Files copied\n"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("\"message\":\"Backup stopped, 0 Files copied\""), std::string::npos)
      << result.out;
  EXPECT_FALSE(DateWritten());
}

}  // namespace
}  // namespace korvisto
