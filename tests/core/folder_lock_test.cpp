#include "core/platform/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/lock_holder.h"
#include "core/platform/os.h"
#include "support/lock_holders.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::MakeDirs;
using testing::TempDir;
using testing::TestProcessHolder;

// A child process that locks the folder `path`, says so on a pipe, and then waits to be killed.
class LockingChild {
 public:
  explicit LockingChild(const std::string& path) {
    EXPECT_EQ(pipe(taken_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      Result<FolderLock> lock = FolderLock::Take(path);
      if (lock && write(taken_[1], "t", 1) == 1) pause();
      _exit(1);
    }
    char byte = 0;
    EXPECT_EQ(read(taken_[0], &byte, 1), 1);
  }
  ~LockingChild() {
    for (int fd : taken_) close(fd);
  }
  pid_t pid() const { return pid_; }

  // Kills the child, which has no chance to let go of the lock itself.
  void Kill() {
    EXPECT_EQ(kill(pid_, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
  }

 private:
  int taken_[2];
  pid_t pid_;
};

// Another process is refused the folder and told which process holds it; once the holder is
// killed, the kernel has let go of its lock.
TEST(FolderLockTest, OneProcessAtATimeAndTheKernelReleasesAKilledOne) {
  TempDir dir;
  const std::string path = dir / "backup";
  MakeDirs(path);
  fs::create_directory_symlink(path, dir / "link");
  LockingChild child(path);
  for (const std::string& same : {path, dir / "backup/", dir / "link"}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(ErrorOf(FolderLock::Take(same)), EWOULDBLOCK);
    EXPECT_EQ(FolderLockHolder(same), TestProcessHolder(child.pid()));
  }
  child.Kill();
  EXPECT_TRUE(Done(FolderLock::Take(path)));
  EXPECT_EQ(FolderLockHolder(path), std::nullopt);
}

// A missing folder is made to be locked and goes again with the lock when nothing was put in it,
// with the levels above it made for it; a folder that was there, or holds something, stays.
TEST(FolderLockTest, AMissingFolderIsMadeForTheLockAndRemovedWhenLeftEmpty) {
  const struct {
    const char* name;
    bool existed;
    bool written;  // a file was put into it while it was locked
    bool stays;
  } cases[] = {
      {"missing, left empty", false, false, false},
      {"missing, written to", false, true, true},
      {"there before, left empty", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "disk/backup";
    if (c.existed) MakeDirs(path);
    {
      const Result<FolderLock> lock = FolderLock::Take(path);
      ASSERT_TRUE(Done(lock));
      if (!c.existed) {
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
      }
      if (c.written) testing::WriteFile(path + "/a.txt", "a");
    }
    EXPECT_EQ(fs::exists(path), c.stays);
    EXPECT_EQ(fs::exists(dir / "disk"), c.stays);
  }
}

// Lets go of the folder `path` as a holder that made it does, just before the first flock of the
// process under test: the folder that process opened is removed.
class LetGoBeforeLockOs : public OsWrapper {
 public:
  explicit LetGoBeforeLockOs(std::string path) : OsWrapper(CurrentOs()), path_(std::move(path)) {}

  int Flock(int fd, int operation) override {
    if (!let_go_) {
      let_go_ = true;
      EXPECT_EQ(rmdir(path_.c_str()), 0);
    }
    return OsWrapper::Flock(fd, operation);
  }

 private:
  std::string path_;
  bool let_go_ = false;
};

// A lock taken on a folder that its holder removed between the open and the flock would hold
// nothing: the folder is made anew and locked, and another process is refused it.
TEST(FolderLockTest, AFolderRemovedBeforeTheFlockIsMadeAnew) {
  TempDir dir;
  const std::string path = dir / "backup";
  MakeDirs(path);
  std::optional<Result<FolderLock>> first;
  {
    LetGoBeforeLockOs os(path);
    const ScopedOs installed(os);
    first.emplace(FolderLock::Take(path));
  }
  EXPECT_TRUE(Done(*first));
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(ErrorOf(FolderLock::Take(path)), EWOULDBLOCK);
}

}  // namespace
}  // namespace korvisto
