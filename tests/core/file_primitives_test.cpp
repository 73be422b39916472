#include "core/platform/file_primitives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/platform/clock.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::SetMtime;
using testing::TempDir;
using testing::WriteFile;

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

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
    bool archive;
  } kCases[] = {
      {"file.txt", 1000, TimespecToDateTime({1'600'000'000, 250'000'000}), false},
      {"link", 8, TimespecToDateTime({1'200'000'000, 0}), false},  // 8: "file.txt"
      {"missing", 0, 0.0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFileLength(dir / c.name), c.length);
    EXPECT_DOUBLE_EQ(GetFileDate(dir / c.name), c.date);
    EXPECT_EQ(HasArchiveAttr(dir / c.name), c.archive);
  }
}

TEST(FilePrimitivesTest, ClearReadOnlyAddsOwnerWrite) {
  const struct {
    const char* name;
    mode_t before;
    bool through_link;
    mode_t after;
  } kCases[] = {
      {"read-only file", 0444, false, 0644},
      {"owner read only", 0400, false, 0600},
      {"already writable", 0640, false, 0640},
      {"a link is left alone with the file it names", 0444, true, 0444},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "file", "x");
    ASSERT_EQ(chmod((dir / "file").c_str(), c.before), 0);
    ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);

    ClearReadOnly(dir / (c.through_link ? "link" : "file"));

    EXPECT_EQ(Mode(dir / "file"), c.after);
  }
}

TEST(FilePrimitivesTest, ClearReadOnlyOfMissingFileCreatesNothing) {
  TempDir dir;
  ClearReadOnly(dir / "missing");
  struct stat st {};
  EXPECT_NE(lstat((dir / "missing").c_str(), &st), 0);
}

TEST(FilePrimitivesTest, DriveAvailableOnlyForExistingFolder) {
  TempDir dir;
  MakeDirs(dir / "folder");
  WriteFile(dir / "file", "x");
  ASSERT_EQ(symlink("folder", (dir / "link").c_str()), 0);
  const struct {
    std::string path;
    bool available;
  } kCases[] = {
      {dir / "folder", true},   {dir / "folder/", true}, {dir / "link", true},
      {dir / "missing", false}, {dir / "file", false},   {"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DriveAvailable(c.path), c.available) << '"' << c.path << '"';
  }
}

}  // namespace
}  // namespace korvisto
