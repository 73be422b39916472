#include "core/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/platform/file_lock.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::FakeHome;
using testing::MakeDirs;
using testing::ScopedEnv;
using testing::TempDir;

TEST(RunLockTest, LockFileLivesInTheRuntimeFolderNamedAfterTheRealPath) {
  FakeHome home;
  TempDir dir;
  MakeDirs(dir / "backup");
  fs::create_symlink(dir / "backup", dir / "link");
  const ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "runtime");
  const std::string file = *RunLockFile(dir / "backup");
  EXPECT_EQ(fs::path(file).parent_path(), dir / "runtime/korvisto");
  EXPECT_EQ(fs::status(dir / "runtime/korvisto").permissions(), fs::perms::owner_all);
  for (const std::string& same : {dir / "backup/", dir / "link", dir / "link/"}) {
    EXPECT_EQ(RunLockFile(same), file) << same;
  }
  EXPECT_NE(RunLockFile(dir / "other"), file);
  EXPECT_FALSE(fs::exists(dir / "backup/" + fs::path(file).filename().string()));
}

TEST(RunLockTest, WithoutRuntimeFolderTheLockLivesInThePerUserFolder) {
  FakeHome home;
  const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  const std::string file = *RunLockFile("/backup");
  EXPECT_EQ(fs::path(file).parent_path(), home.home() + "/.config/Tandrel/korvisto");
}

// Reads one byte from `fd`; fails the test when none comes.
void Await(int fd) {
  char byte = 0;
  ASSERT_EQ(read(fd, &byte, 1), 1);
}

// A child process that takes the lock of `path`, says so on a pipe, and then waits for a byte
// before it lets go and exits.
class LockingChild {
 public:
  explicit LockingChild(const std::string& path) {
    EXPECT_EQ(pipe(taken_), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      int status = 1;
      {
        FileLock lock(path);
        if (lock.TryLock() == 0) {
          status = write(taken_[1], "t", 1) == 1 ? 0 : 1;
          char byte;
          if (read(release_[0], &byte, 1) != 1) status = 1;
        }
      }
      _exit(status);
    }
    Await(taken_[0]);
  }
  ~LockingChild() {
    for (int fd : {taken_[0], taken_[1], release_[0], release_[1]}) close(fd);
  }

  // Lets the child release its lock and exit; returns its exit status.
  int Release() {
    EXPECT_EQ(write(release_[1], "r", 1), 1);
    return Wait();
  }
  // Kills the child, which has no chance to let go of the lock itself.
  void Kill() {
    EXPECT_EQ(kill(pid_, SIGKILL), 0);
    Wait();
  }

 private:
  int Wait() {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int taken_[2];
  int release_[2];
  pid_t pid_;
};

TEST(RunLockTest, OneProcessAtATimeAndTheKernelReleasesAKilledOne) {
  TempDir dir;
  const std::string path = dir / "run.lock";
  {
    LockingChild child(path);
    FileLock lock(path);
    EXPECT_EQ(lock.TryLock(), EWOULDBLOCK);
    EXPECT_EQ(child.Release(), 0);
    EXPECT_FALSE(fs::exists(path));  // the holder removes it
    EXPECT_EQ(lock.TryLock(), 0);
  }
  EXPECT_FALSE(fs::exists(path));

  LockingChild killed(path);
  killed.Kill();
  EXPECT_TRUE(fs::exists(path));  // left behind, but no longer locked
  FileLock lock(path);
  EXPECT_EQ(lock.TryLock(), 0);
}

}  // namespace
}  // namespace korvisto
