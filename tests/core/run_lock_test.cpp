#include "core/runs/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "core/platform/file_lock.h"
#include "core/platform/file_system.h"
#include "core/platform/os.h"
#include "core/platform/user_folders.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::FakeHome;
using testing::MakeDirs;
using testing::ScopedEnv;
using testing::TempDir;

// Every process of the user agrees on the lock of a target folder, whatever its environment:
// a desktop session's XDG_RUNTIME_DIR and cron's lack of it give the same file, in the user's
// runtime folder where it exists, else in the per-user folder.
TEST(RunLockTest, EveryProcessOfTheUserAgreesOnTheLockFile) {
  FakeHome home;
  TempDir dir;
  MakeDirs(dir / "backup");
  const std::string runtime_folders = dir / "run/user/";
  const struct {
    const char* name;
    bool runtime_folder;  // the user's runtime folder exists
    std::string folder;   // where the lock is
  } cases[] = {
      {"with a runtime folder", true, runtime_folders + UserId() + "/korvisto"},
      {"without one", false, home.home() + "/.config/Tandrel/korvisto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "run");
    if (c.runtime_folder) MakeDirs(runtime_folders + UserId());
    std::optional<std::string> session;
    {
      const ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "session-runtime");
      session = RunLockFile(dir / "backup", runtime_folders).value();
    }
    const ScopedEnv cron("XDG_RUNTIME_DIR", std::nullopt);
    const std::optional<std::string> cron_file =
        RunLockFile(dir / "backup", runtime_folders).value();
    ASSERT_TRUE(session);
    EXPECT_EQ(session, cron_file);
    EXPECT_EQ(fs::path(*session).parent_path(), c.folder);
    EXPECT_EQ(fs::status(c.folder).permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dir / "session-runtime"));
  }
}

// The lock is named after the folder whichever way it is written: links resolved, also in the
// existing part of a folder that does not exist yet, and a trailing delimiter or "." dropped; so
// the first backup into a new folder and one that finds it created share the lock.
TEST(RunLockTest, LockIsNamedAfterTheFolderWhicheverWayItIsWritten) {
  FakeHome home;
  TempDir dir;
  MakeDirs(dir / "disk");
  fs::create_symlink(dir / "disk", dir / "link");
  const std::string file = RunLockFile(dir / "disk/backup", dir / "none/").value();
  for (const std::string& same : {dir / "disk/backup/", dir / "disk/backup//", dir / "link/backup",
                                  dir / "link//./backup/", dir / "disk/./backup"}) {
    EXPECT_EQ(RunLockFile(same, dir / "none/").value(), file) << same;
  }
  for (const std::string& deeper : {dir / "link/new/deeper/", dir / "link/new//./deeper//"}) {
    EXPECT_EQ(NormalisedPath(deeper), RealPath(dir.path()).value() + "/disk/new/deeper") << deeper;
  }
  MakeDirs(dir / "disk/backup");
  fs::create_symlink(dir / "disk/backup", dir / "backup-link");
  for (const std::string& same :
       {dir / "disk/backup", dir / "disk/backup/", dir / "link/backup/", dir / "backup-link"}) {
    EXPECT_EQ(RunLockFile(same, dir / "none/").value(), file) << same;
  }
  EXPECT_NE(RunLockFile(dir / "disk/other", dir / "none/").value(), file);
  EXPECT_FALSE(fs::exists(dir / "disk/backup/" + fs::path(file).filename().string()));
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
        if (!lock.TryLock()) {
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
    EXPECT_EQ(ErrorOf(lock.TryLock()), EWOULDBLOCK);
    EXPECT_EQ(child.Release(), 0);
    EXPECT_FALSE(fs::exists(path));  // the holder removes it
    EXPECT_TRUE(Done(lock.TryLock()));
  }
  EXPECT_FALSE(fs::exists(path));

  LockingChild killed(path);
  killed.Kill();
  EXPECT_TRUE(fs::exists(path));  // left behind, but no longer locked
  FileLock lock(path);
  EXPECT_TRUE(Done(lock.TryLock()));
}

// Lets go of the lock of `path` as its holder does, just before the flock of the process under
// test: the file it opened is removed, and with kMadeAnew a third process creates it again.
class LetGoBeforeLockOs : public OsWrapper {
 public:
  enum class Then { kGone, kMadeAnew };
  LetGoBeforeLockOs(std::string path, Then then)
      : OsWrapper(CurrentOs()), path_(std::move(path)), then_(then) {}

  int Flock(int fd, int operation) override {
    if (!let_go_) {
      let_go_ = true;
      EXPECT_EQ(unlink(path_.c_str()), 0);
      if (then_ == Then::kMadeAnew) testing::WriteFile(path_, "");
    }
    return OsWrapper::Flock(fd, operation);
  }

 private:
  std::string path_;
  Then then_;
  bool let_go_ = false;
};

// A lock taken on a file that its holder removed between the open and the flock holds nothing:
// the file is opened anew, and a second process is refused the lock the first now holds.
TEST(RunLockTest, ALockFileRemovedBeforeTheFlockIsOpenedAnew) {
  for (const auto then : {LetGoBeforeLockOs::Then::kGone, LetGoBeforeLockOs::Then::kMadeAnew}) {
    SCOPED_TRACE(then == LetGoBeforeLockOs::Then::kGone ? "removed" : "removed and made anew");
    TempDir dir;
    const std::string path = dir / "run.lock";
    testing::WriteFile(path, "");
    FileLock first(path);
    {
      LetGoBeforeLockOs os(path, then);
      const ScopedOs installed(os);
      EXPECT_TRUE(Done(first.TryLock()));
    }
    EXPECT_TRUE(fs::exists(path));
    FileLock second(path);
    EXPECT_EQ(ErrorOf(second.TryLock()), EWOULDBLOCK);
  }
}

}  // namespace
}  // namespace korvisto
