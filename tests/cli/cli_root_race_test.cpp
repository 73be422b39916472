// korvisto-cli run as root while a user swaps her files and folders for links to a root-only file,
// as fast as she can: whatever the timing, no copy and no restored file holds that file's content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"

namespace korvisto {
namespace {

using testing::AnyFileHolds;
using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kSecret = "root's secret";

class CliRootRaceTest : public testing::CliTreeTest {
 protected:
  // Starts uid 65534 swapping, for `seconds`, the files of src/anna between look-alikes of the
  // secret's length and links to it, and the folder src/anna/d between a folder and a link to
  // the root-only folder. Returns the process id.
  pid_t StartSwapping(int seconds) {
    const std::string secret = dir_ / "root-only/secret.txt";
    const std::string look_alike(std::string(kSecret).size(), 'a');
    const std::string script = "cd '" + dir_ / "src/anna" + "' && end=$(( $(date +%s) + " +
                               std::to_string(seconds) +
                               " )); while [ $(date +%s) -lt $end ]; do for i in 1 2 3 4 5 6; do "
                               "ln -sf '" +
                               secret +
                               "' f$i.new && mv -fT f$i.new f$i.txt; "
                               "printf " +
                               look_alike +
                               " > g$i.new && mv -fT g$i.new f$i.txt; done; "
                               "rm -rf d && ln -s '" +
                               dir_ / "root-only" +
                               "' d; "
                               "rm -f d && mkdir d && printf " +
                               look_alike + " > d/secret.txt; done";
    const pid_t child = fork();
    if (child == 0) {
      execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "sh",
             "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }
};

TEST_F(CliRootRaceTest, NoCopyOrRestoredFileEverHoldsWhatASwappedLinkLedTo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run beside a second user";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "src").c_str(), 0755), 0);
  WriteFile(dir_ / "root-only/secret.txt", kSecret);
  ASSERT_EQ(chmod((dir_ / "root-only").c_str(), 0700), 0);
  MakeDirs(dir_ / "src/anna/d");
  for (int i = 1; i <= 6; ++i) WriteFile(dir_ / ("src/anna/f" + std::to_string(i) + ".txt"), "a");
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "src/anna")) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chown((dir_ / "src/anna").c_str(), kNobody, kNobody), 0);

  const pid_t swapper = StartSwapping(3);
  ASSERT_GT(swapper, 0);
  int runs = 0;
  int status = 0;
  bool swapping = true;
  // Backups for as long as she swaps (at least three, at most thirty).
  while (runs < 30 && (runs < 3 || swapping)) {
    const CliResult result = Run("backup", {"--yes"});
    ++runs;
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.out << result.err;
    if (swapping && waitpid(swapper, &status, WNOHANG) == swapper) swapping = false;
  }
  if (swapping) {
    ASSERT_EQ(waitpid(swapper, &status, 0), swapper);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(AnyFileHolds(target(), kSecret));

  const std::string root = dir_ / "restored";
  MakeDirs(root);
  const CliResult restored = Run("restore-folder", {dir_ / "src/anna", "--to", root});
  EXPECT_TRUE(restored.status == 0 || restored.status == 1) << restored.out << restored.err;
  EXPECT_FALSE(AnyFileHolds(root, kSecret));
}

}  // namespace
}  // namespace korvisto
