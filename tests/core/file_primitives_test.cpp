/*
 * Checks file length, file date and folder presence as queried by path. Each test builds real
 * files, folders and symbolic links in its own temporary folder, then goes through a table of
 * paths and expected answers. Length and date describe a link itself, whereas DriveAvailable looks
 * through it.
 */
#include "core/platform/file_primitives.h"

#include <gtest/gtest.h>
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

// A file and a link to it, each with its own length and time: every query must report the
// entry itself.
TEST(FilePrimitivesTest, QueriesDescribeTheEntryItself) {
  TempDir dir;
  WriteFile(dir / "file.txt", std::string(1000, 'x'));
  SetMtime(dir / "file.txt", 1'600'000'000, 250'000'000);
  ASSERT_EQ(symlink("file.txt", (dir / "link").c_str()), 0);
  // This must set the link's own time: were the link followed, file.txt would take this date and
  // the first case would fail.
  SetMtime(dir / "link", 1'200'000'000, 0);

  // A missing entry yields zero for both queries, not an error.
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
    EXPECT_EQ(GetFileLength(dir / c.name), c.length);
    EXPECT_DOUBLE_EQ(GetFileDate(dir / c.name), c.date);
  }
}

TEST(FilePrimitivesTest, DriveAvailableOnlyForExistingFolder) {
  TempDir dir;
  MakeDirs(dir / "folder");
  WriteFile(dir / "file", "x");
  ASSERT_EQ(symlink("folder", (dir / "link").c_str()), 0);
  // A trailing slash or a link to a folder is accepted; a plain file is not, though it exists.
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
