// korvisto-cli and the versions folder: set versions, what show says, the refusals, and the
// outputs of versions and restore-version after a backup replaced a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "core/config/version_keeping.h"
#include "core/platform/clock.h"
#include "core/platform/folder_lock.h"
#include "core/runs/commands.h"
#include "support/lock_holders.h"
#include "support/status_check.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

constexpr std::time_t kOldTime = 1'600'000'000;
constexpr uid_t kNobody = 65534;

class CliVersionsTest : public testing::CliTreeTest {
 protected:
  std::string versions() const { return dir_ / "versions"; }

  // The run folders in versions(), in name order.
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    if (!fs::exists(versions())) return runs;
    for (const auto& entry : fs::directory_iterator(versions())) {
      runs.push_back(entry.path().filename().string());
    }
    std::sort(runs.begin(), runs.end());
    return runs;
  }

  // A first backup, then src/a.txt changed and backed up again with versions in versions().
  std::string BackupAChange() {
    EXPECT_EQ(Run("set", {"versions", versions(), "--days", "7"}).status, 0);
    EXPECT_EQ(Run("backup", {"--yes"}).status, 0);
    SetMtime(copy_of("src/a.txt"), kOldTime);
    WriteFile(dir_ / "src/a.txt", "alpha, changed");
    const CliResult second = Run("backup", {});
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    const std::vector<std::string> runs = Runs();
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? std::string() : runs.front();
  }
};

TEST_F(CliVersionsTest, SetVersionsIsStoredShownAndRefusedInsideTheBackedUpFolders) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // what standard output, or else standard error, holds
  } cases[] = {
      {{"versions", dir_ / "v"}, 0, "Versions: " + dir_ / "v" + ", kept 30 days\n"},
      {{"versions", dir_ / "v2", "--days", "14"},
       0,
       "Versions: " + dir_ / "v2" + ", kept 14 days\n"},
      {{"versions", dir_ / "v3"}, 0, "Versions: " + dir_ / "v3" + ", kept 14 days\n"},
      {{"versions", dir_ / "src/v"}, 2, "lies inside the folder " + dir_ / "src" + ", which"},
      {{"versions", target() + "/v"}, 2, "lies inside the target folder " + target()},
      {{"versions", target() + dir_ / "src/v"}, 2, "lies inside the target folder"},
      {{"versions", dir_ / "v4", "--days", "0"}, 2, "--days"},
      {{"colour", "blue"}, 2, "there is no setting colour"},
      {{"versions", ""}, 0, "Versions: off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const CliResult result = Run("set", c.args);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    const std::string& text = c.status == 0 ? result.out : result.err;
    EXPECT_NE(text.find(c.out), std::string::npos) << text;
  }
  const CliResult show = Run("show", {});
  EXPECT_NE(show.out.find("Versions: off; turn them on with 'korvisto-cli set versions DIR'\n"),
            std::string::npos)
      << show.out;
  EXPECT_EQ(Run("set", {"versions", dir_ / "v"}).status, 0);
  EXPECT_NE(Run("show", {}).out.find("Versions: " + dir_ / "v" + ", kept 14 days\n"),
            std::string::npos);
  // The dialog's other values stay as they were stored.
  EXPECT_NE(ReadFile(config()).find("Sekunden=0"), std::string::npos);
}

// A versions folder that became refused after it was set stops the backup before it copies.
TEST_F(CliVersionsTest, ABackupRefusesAVersionsFolderInsideAJobFolder) {
  std::string text = ReadFile(config());
  text.replace(text.find("SektionVorhanden=1"), 18,
               "SektionVorhanden=1\nversionen=" + dir_ / "src/kept");
  WriteFile(config(), text);
  const CliResult result = Run("backup", {"--yes"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("The versions folder " + dir_ / "src/kept"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(target()));
}

// Hand-edited days of keeping: whatever they say, the run keeps the version it made; a value that
// is no whole number from 1 counts as 30 days (the run folder of 40 days ago goes) and is a
// finding of check; a huge one keeps everything.
TEST_F(CliVersionsTest, HandEditedDaysNeverPruneTheVersionsOfTheRun) {
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  const std::string settings = "SektionVorhanden=1";
  const std::string base_config = ReadFile(config());
  const std::string old_run = RunStamp(Now() - 40);
  struct Case {
    const char* days;
    bool old_run_stays;
    bool finding;
  } cases[] = {
      {"0", false, true},       {"-1", false, true},   {"2.5", false, true},
      {"a month", false, true}, {"1e30", true, false}, {"60", true, false},
  };
  int change = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    std::string text = base_config;
    text.replace(text.find(settings), settings.size(),
                 settings + "\nversionen=" + versions() + "\nversionstage=" + c.days);
    WriteFile(config(), text);
    fs::remove_all(versions());
    WriteFile(versions() + "/" + old_run + dir_ / "src/a.txt", "forty days ago");
    const std::string before = ReadFile(dir_ / "src/a.txt");
    SetMtime(copy_of("src/a.txt"), kOldTime);
    WriteFile(dir_ / "src/a.txt", "change " + std::to_string(++change));

    const CliResult backup = Run("backup", {});
    EXPECT_EQ(backup.status, 0) << backup.out << backup.err;
    std::vector<std::string> runs = Runs();
    std::erase(runs, old_run);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(ReadFile(versions() + "/" + runs.front() + dir_ / "src/a.txt"), before);
    EXPECT_EQ(fs::exists(versions() + "/" + old_run), c.old_run_stays);

    const CliResult check = Run("check", {});
    EXPECT_EQ(check.status, c.finding ? 1 : 0) << check.out;
    EXPECT_EQ(check.out.find("versionstage=" + std::string(c.days) +
                             " is no whole number of days from 1: versions are kept 30 days") !=
                  std::string::npos,
              c.finding)
        << check.out;
  }
}

// A versions folder that is not there is judged as a missing target folder: backup and clean
// refuse to make it without --yes (exit 3) and make it with --yes.
TEST_F(CliVersionsTest, AMissingVersionsFolderIsAskedForLikeTheTarget) {
  ASSERT_EQ(Run("set", {"versions", versions()}).status, 0);
  EXPECT_TRUE(fs::is_directory(versions()));
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  fs::remove_all(versions());
  for (const std::string command : {"backup", "clean"}) {
    SCOPED_TRACE(command);
    const CliResult refused = Run(command, {});
    EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
    EXPECT_TRUE(refused.err.starts_with("korvisto-cli: The versions folder " + versions() +
                                        " does not exist yet. Run again with --yes"))
        << refused.err;
    EXPECT_FALSE(fs::exists(versions()));
  }
  SetMtime(copy_of("src/a.txt"), kOldTime);
  WriteFile(dir_ / "src/a.txt", "alpha, changed");
  const CliResult agreed = Run("backup", {"--yes"});
  EXPECT_EQ(agreed.status, 0) << agreed.out << agreed.err;
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(ReadFile(versions() + "/" + Runs().front() + dir_ / "src/a.txt"), "alpha");
}

// versionen=~/... stands for a folder in the home folder, as "~/" does in job rows; relative roots
// of restore and restore-version are refused as a relative clean root is.
TEST_F(CliVersionsTest, HomeFolderVersionsAndRelativeRoots) {
  std::string text = ReadFile(config());
  text.replace(text.find("SektionVorhanden=1"), 18, "SektionVorhanden=1\nversionen=~/kept");
  WriteFile(config(), text);
  testing::MakeDirs(home() + "/kept");
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  SetMtime(copy_of("src/a.txt"), kOldTime);
  WriteFile(dir_ / "src/a.txt", "alpha, changed");
  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(home() + "/kept")) {
    runs.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(ReadFile(home() + "/kept/" + runs.front() + dir_ / "src/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(dir_ / "~"));

  const struct {
    std::string command;
    std::vector<std::string> args;
  } relative[] = {
      {"restore", {"--to", "relative/root"}},
      {"restore-folder", {dir_ / "src", "--to", "relative/root"}},
      {"restore-version", {dir_ / "src/a.txt", "--at", runs.front(), "--to", "relative/root"}},
  };
  for (const auto& r : relative) {
    SCOPED_TRACE(r.command);
    const CliResult refused = Run(r.command, r.args);
    EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("The root folder relative/root is not an absolute path."),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "relative"));
  }
}

TEST_F(CliVersionsTest, VersionsListsRunsAndTheVersionsOfOneFile) {
  const std::string run = BackupAChange();
  ASSERT_FALSE(run.empty());
  const std::string kept = versions() + "/" + run + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(kept), "alpha");

  const CliResult runs = Run("versions", {});
  EXPECT_EQ(runs.status, 0) << runs.err;
  EXPECT_EQ(runs.out,
            "Versions folder: " + versions() + ", kept 7 days\n  " + run + "  1 files, 5 bytes\n");

  const CliResult of_file = Run("versions", {dir_ / "src/a.txt"});
  EXPECT_EQ(of_file.status, 0) << of_file.err;
  // LC_ALL=C: the time as the C locale writes it.
  EXPECT_EQ(of_file.out.substr(0, of_file.out.find(run)),
            "Versions of " + dir_ / "src/a.txt" + ":\n  ");
  EXPECT_TRUE(of_file.out.ends_with("  5 bytes\n")) << of_file.out;

  // A folder: each kept file below it, named.
  const CliResult of_folder = Run("versions", {dir_ / "src"});
  EXPECT_EQ(of_folder.status, 0) << of_folder.err;
  EXPECT_TRUE(of_folder.out.starts_with("Versions of " + dir_ / "src" + ":\n  " + run + "  "))
      << of_folder.out;
  EXPECT_TRUE(of_folder.out.ends_with("  5 bytes  " + dir_ / "src/a.txt" + "\n")) << of_folder.out;

  const CliResult none = Run("versions", {dir_ / "src/sub/b.bin"});
  EXPECT_EQ(none.out, "Versions of " + dir_ / "src/sub/b.bin" + ":\n  none kept\n");
}

// versions --null gives the paths of the run folders, or of the kept versions of one file, raw and
// NUL-separated, for xargs -0.
TEST_F(CliVersionsTest, VersionsNullGivesThePathsForXargs) {
  ASSERT_EQ(Run("set", {"versions", versions()}).status, 0);
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  for (const char* name : {"src/a.txt", "src/caf\xE9.txt"}) {
    SetMtime(copy_of(name), kOldTime);
    WriteFile(dir_ / name, "changed");
  }
  ASSERT_EQ(Run("backup", {}).status, 0);
  ASSERT_EQ(Runs().size(), 1u);
  const std::string run = Runs().front();
  const std::string kept = versions() + "/" + run + dir_ / "src/";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, {versions() + "/" + run}},
      {{dir_ / "src/a.txt"}, {kept + "a.txt"}},
      {{dir_ / "src/caf\xE9.txt"}, {kept + "caf\xE9.txt"}},
      {{dir_ / "src/sub/b.bin"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "runs" : c.args.front());
    std::vector<std::string> args = c.args;
    args.push_back("--null");
    const CliResult result = Run("versions", args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = result.out.find('\0', start)) != std::string::npos; start = end + 1) {
      paths.push_back(result.out.substr(start, end - start));
    }
    EXPECT_EQ(start, result.out.size()) << "text after the last NUL: " << result.out.substr(start);
    EXPECT_EQ(paths, c.paths);
    for (const std::string& path : paths) EXPECT_TRUE(fs::exists(path)) << path;
  }
}

TEST_F(CliVersionsTest, RestoreVersionWritesTheKeptFileBackBelowTheRoot) {
  const std::string run = BackupAChange();
  ASSERT_FALSE(run.empty());
  const std::string kept = versions() + "/" + run + dir_ / "src/a.txt";
  const std::string root = dir_ / "restored";
  const std::string place = root + dir_ / "src/a.txt";

  const CliResult preview =
      Run("restore-version", {dir_ / "src/a.txt", "--at", run, "--to", root, "--dry-run"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(preview.out, kept + " → " + place + " (new)\n");
  EXPECT_FALSE(fs::exists(root));

  const CliResult restored =
      Run("restore-version", {dir_ / "src/a.txt", "--at", run, "--to", root});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.out, kept + " → " + place + "\n");
  EXPECT_EQ(ReadFile(place), "alpha");
  struct stat st;
  ASSERT_EQ(stat(place.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, kOldTime);

  // In its own place, over the changed source: the mirror follows, its copy of the rejected
  // content kept as a version, so that a later backup leaves the restored content in the mirror.
  const CliResult in_place = Run("restore-version", {dir_ / "src/a.txt", "--at", run});
  EXPECT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_EQ(ReadFile(dir_ / "src/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha");
  const std::vector<std::string> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  const std::string rejected = versions() + "/" + runs.back() + dir_ / "src/a.txt";
  EXPECT_EQ(ReadFile(rejected), "alpha, changed");
  EXPECT_EQ(in_place.out, "Version kept: " + copy_of("src/a.txt") + " → " + rejected + "\n" + kept +
                              " → " + copy_of("src/a.txt") + "\n" + dir_ / "src/a.txt" + " → " +
                              kept + "\n");
  const CliResult later = Run("backup", {});
  EXPECT_EQ(later.status, 0) << later.out << later.err;
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha");
  EXPECT_EQ(Runs().size(), 2u);

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{dir_ / "src/a.txt", "--at", "yesterday"}, "yesterday is no run stamp"},
      {{dir_ / "src/a.txt", "--at", "2001-01-01_000000"},
       "the run 2001-01-01_000000 kept no version of " + dir_ / "src/a.txt"},
      {{dir_ / "src/sub/b.bin", "--at", run}, "kept no version of"},
      {{dir_ / "src/a.txt", "--at", "2001-01-02_000000"},
       "the run folder 2001-01-02_000000 or a folder in it is a link"},
  };
  // A run folder that is a link to a tree holding the file's path.
  WriteFile(dir_ / "planted" + dir_ / "src/a.txt", "planted");
  fs::create_directory_symlink(dir_ / "planted", versions() + "/2001-01-02_000000");
  for (const auto& r : refused) {
    SCOPED_TRACE(r.err);
    const CliResult result = Run("restore-version", r.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(r.err), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(dir_ / "src/a.txt"), "alpha");
  }
}

// A place that the user cannot look at is no new file in the preview: restore-version names it as
// its run does, and exits as the run does.
TEST_F(CliVersionsTest, RestoreVersionNamesAPlaceThatCannotBeLookedAt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const std::string run = BackupAChange();
  ASSERT_FALSE(run.empty());
  const std::string kept = versions() + "/" + run + dir_ / "src/a.txt";
  const std::string root = dir_ / "restored";
  const std::string place = root + dir_ / "src/a.txt";
  testing::MakeDirs(runtime());
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  testing::MakeDirs(root);  // root's, and closed to others
  ASSERT_EQ(chmod(root.c_str(), 0700), 0);
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "run");
    std::vector<std::string> args = {dir_ / "src/a.txt", "--at", run, "--to", root};
    if (preview) args.emplace_back("--dry-run");
    const CliResult result =
        Run("restore-version", args, nullptr,
            {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    if (result.status == 126 || result.status == 127) GTEST_SKIP() << "no setpriv";
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(
        result.err.find("Error at: " + kept + " → " + place + " (" + std::strerror(EACCES) + ")\n"),
        std::string::npos)
        << result.err;
  }
  EXPECT_FALSE(fs::exists(place));
}

// restore-version takes the run lock like every run: while another run works on the target
// folder it is refused and writes nothing.
TEST_F(CliVersionsTest, RestoreVersionWaitsForTheRunLock) {
  const std::string run = BackupAChange();
  ASSERT_FALSE(run.empty());
  const Result<FolderLock> other_run = FolderLock::Take(target());
  ASSERT_TRUE(Done(other_run));
  const CliResult refused = Run("restore-version", {dir_ / "src/a.txt", "--at", run});
  EXPECT_EQ(refused.status, 75);  // busy: try again later
  EXPECT_EQ(refused.err, "korvisto-cli: " +
                             TargetBusyText(target(), testing::TestProcessHolder(getpid())) + "\n");
  EXPECT_EQ(ReadFile(dir_ / "src/a.txt"), "alpha, changed");
  EXPECT_EQ(ReadFile(copy_of("src/a.txt")), "alpha, changed");
}

}  // namespace
}  // namespace korvisto
