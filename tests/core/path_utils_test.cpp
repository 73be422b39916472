/*
 * Pins down how the path helpers cut, join and compare paths as plain text; no file is created for
 * it. Where a helper takes a PathStyle, rows for both styles show which characters count as
 * delimiters. The tests share no state, and in the table-driven ones a failure is traced to its
 * row by the input path.
 */
#include "core/base/path_utils.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

// A delimiter is added only if the style's own one is not already last. With kPosix a backslash is
// an ordinary character, so "C:\Data" gains a "/"; an empty path becomes the delimiter alone.
TEST(PathUtils, IncludeTrailingPathDelimiter) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* expected;
  } cases[] = {
      {"", PathStyle::kPosix, "/"},
      {"/home/anna", PathStyle::kPosix, "/home/anna/"},
      {"/home/anna/", PathStyle::kPosix, "/home/anna/"},
      {"C:\\Data", PathStyle::kPosix, "C:\\Data/"},
      {"", PathStyle::kWindows, "\\"},
      {"C:\\Data", PathStyle::kWindows, "C:\\Data\\"},
      {"C:\\", PathStyle::kWindows, "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.path, c.style), c.expected);
  }
}

// The folder part keeps its closing delimiter. With kWindows a colon ends it too, so "C:a.txt"
// gives "C:", while with kPosix the colon in "dir/a:b" belongs to the name.
TEST(PathUtils, ExtractFilePath) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* expected;
  } cases[] = {
      {"/home/anna/a.txt", PathStyle::kPosix, "/home/anna/"},
      {"/a.txt", PathStyle::kPosix, "/"},
      {"a.txt", PathStyle::kPosix, ""},
      {"C:\\Work\\a.txt", PathStyle::kWindows, "C:\\Work\\"},
      {"C:a.txt", PathStyle::kWindows, "C:"},
      {"dir/a:b", PathStyle::kPosix, "dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path, c.style), c.expected);
  }
}

TEST(PathUtils, ExtractFileNameAndParentFolder) {
  const struct {
    const char* path;
    PathStyle style;
    const char* name;
    const char* parent;  // with PathStyle::kPosix only
  } kCases[] = {
      {"/home/anna/a.txt", PathStyle::kPosix, "a.txt", "/home/anna"},
      {"/home/anna/", PathStyle::kPosix, "", "/home/anna"},
      {"/a.txt", PathStyle::kPosix, "a.txt", "/"},
      {"/", PathStyle::kPosix, "", "/"},
      {"a.txt", PathStyle::kPosix, "a.txt", "/"},
      {"dir/a:b", PathStyle::kPosix, "a:b", "dir"},
      {"", PathStyle::kPosix, "", "/"},
      {"C:\\Work\\a.txt", PathStyle::kWindows, "a.txt", nullptr},
      {"C:a.txt", PathStyle::kWindows, "a.txt", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path, c.style), c.name);
    // Folder part and name must join to the input again, with nothing lost or doubled: "C:" +
    // "a.txt".
    EXPECT_EQ(ExtractFilePath(c.path, c.style) + ExtractFileName(c.path, c.style), c.path);
    if (c.parent != nullptr) {
      // ParentFolder drops the closing delimiter except at the root, and gives "/" where the path
      // has no folder part.
      EXPECT_EQ(ParentFolder(c.path), c.parent);
    }
  }
}

// A folder lies inside itself, "/ab" is not in "/a" despite the shared prefix, and an empty string
// on either side gives false.
TEST(PathUtils, InsideFolderComparesNameByName) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } kCases[] = {
      {"/a/b", "/a", true}, {"/a/b", "/a/", true}, {"/a", "/a", true},    {"/a/", "/a", true},
      {"/a", "/a/", true},  {"/ab", "/a", false},  {"/a", "/a/b", false}, {"/a", "/", true},
      {"/", "/", true},     {"/a", "", false},     {"", "/", false},      {"a/b", "a", true},
      {"a/b", "/a", false}, {"/a/b", "a", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
    EXPECT_EQ(InsideFolder(c.path, c.folder), c.inside);
  }
}

TEST(PathUtils, SplitAtSemicolonsKeepsEmptyParts) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(SplitAtSemicolons(""), Parts{});
  EXPECT_EQ(SplitAtSemicolons("*.doc"), Parts{"*.doc"});
  // The parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(SplitAtSemicolons("a;;b"), (Parts{"a", "", "b"}));
  EXPECT_EQ(SplitAtSemicolons("*.doc;"), (Parts{"*.doc", ""}));
  EXPECT_EQ(SplitAtSemicolons(";"), (Parts{"", ""}));
  EXPECT_EQ(SplitAtSemicolons(" *.a ; *.b"), (Parts{" *.a ", " *.b"}));
}

TEST(PathUtils, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim("  D:\\Daten \t\r\n"), "D:\\Daten");
  EXPECT_EQ(Trim("\x01x\x1f"), "x");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("a b"), "a b");
  // Such bytes are negative where char is signed, so a signed comparison with the blank would cut
  // the last letter.
  EXPECT_EQ(Trim("caf\xC3\xA9 "), "caf\xC3\xA9");  // bytes above 0x7F are text
}

// What a job folder written with "..", "." or "//" stands for, as the text alone tells.
TEST(PathUtilsTest, LexicallyNormalDropsDotsAndDoubleDelimiters) {
  // A closing "." or ".." leaves a folder with its delimiter, and ".." at the root stays there.
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/home/anna", "/home/anna"},
      {"/home/anna/", "/home/anna/"},
      {"//home//anna", "/home/anna"},
      {"/home/./anna/.", "/home/anna/"},
      {"/home/anna/x/../Documents", "/home/anna/Documents"},
      {"/home/anna/..", "/home/"},
      {"/../..", "/"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LexicallyNormal(c.path), c.normal);
  }
}

}  // namespace
}  // namespace korvisto
