#include "core/platform/file_primitives.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/platform/clock.h"
#include "support/mounted_target.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::SetMtime;
using testing::TempDir;
using testing::WriteFile;

// A file and a link to it, each with its own length and time: every query must report the
// entry itself.
TEST(FilePrimitivesTest, QueriesDescribeTheEntryItself) {
  TempDir dir;
  WriteFile(dir / "file.txt", std::string(1000, 'x'));
  SetMtime(dir / "file.txt", 1'600'000'000, 250'000'000);
  ASSERT_EQ(symlink("file.txt", (dir / "link").c_str()), 0);
  SetMtime(dir / "link", 1'200'000'000, 0);

  const struct {
    const char* name;
    int64_t length;
    TDateTime date;
  } kCases[] = {
      {"file.txt", 1000, TimespecToDateTime({1'600'000'000, 250'000'000})},
      {"link", 8, TimespecToDateTime({1'200'000'000, 0})},  // 8: "file.txt"
      {"missing", 0, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFileLength(dir / c.name).value(), c.length);
    EXPECT_DOUBLE_EQ(GetFileDate(dir / c.name), c.date);
  }
}

// A length that cannot be read, as a folder on the way may not be searched, is no length of 0: an
// ordinary user is told why.
TEST(FilePrimitivesTest, ALengthThatCannotBeReadFails) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  WriteFile(dir / "private/file.txt", "12345");
  ASSERT_EQ(chmod((dir / "private").c_str(), 0700), 0);
  const std::optional<std::string> error = testing::AsUnprivilegedUser([&] {
    const Result<int64_t> length = GetFileLength(dir / "private/file.txt");
    return length ? "length " + std::to_string(*length) : FailureText(length.failure());
  });
  if (!error) GTEST_SKIP() << "needs root to become an ordinary user";
  EXPECT_EQ(*error, std::strerror(EACCES));
  EXPECT_EQ(GetFileLength(dir / "private/file.txt").value(), 5);
}

// A folder that exists, or that could be made where it is missing, is writable; a file in the
// way, a folder of another user and a read-only mount are not, with their own reasons. The probe
// leaves nothing behind.
TEST(FilePrimitivesTest, ProbeWritableAsksTheFileSystem) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);  // only "private" keeps the ordinary user out
  MakeDirs(dir / "folder");
  WriteFile(dir / "file", "x");
  MakeDirs(dir / "private");
  chmod((dir / "private").c_str(), 0700);
  const struct {
    std::string path;
    int error;  // 0: writable
    bool unprivileged;
  } kCases[] = {
      {dir / "folder", 0, false},           {dir / "missing/deeper", 0, false},
      {dir / "file/below", ENOTDIR, false}, {dir / "private/backup", EACCES, true},
      {dir / "private", EACCES, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // An ordinary user, as the probe must fail for them where root may write.
      if (c.unprivileged && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                             setresuid(65534, 65534, 65534) != 0)) {
        _exit(255);
      }
      const Status probe = ProbeWritable(c.path);
      _exit(probe.ok() ? 0 : probe.failure().error);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 255) GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), c.error) << std::strerror(WEXITSTATUS(status));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

// On a read-only mount root may pass every permission check: only an attempt to write tells.
TEST(FilePrimitivesTest, ProbeWritableRefusesAReadOnlyMountAlsoToRoot) {
  TempDir dir;
  MakeDirs(dir / "ro");
  const std::string ro = dir / "ro";
  if (!testing::Succeeds("mount --bind " + ro + " " + ro)) {
    GTEST_SKIP() << "a bind mount needs root";
  }
  const bool read_only = testing::Succeeds("mount -o remount,bind,ro " + ro);
  const Status probe = ProbeWritable(ro + "/backup");
  testing::Succeeds("umount " + ro);
  ASSERT_TRUE(read_only) << "the bind mount could not be made read-only";
  ASSERT_FALSE(probe.ok());
  EXPECT_EQ(probe.failure().error, EROFS);
}

}  // namespace
}  // namespace korvisto
