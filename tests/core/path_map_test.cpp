#include "core/path_map.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

struct MapCase {
  const char* file_path;
  const char* prefix;
  const char* expected;
};

TEST(PathMap, MapToBackupPathWindowsExamples) {
  const MapCase cases[] = {
      {"C:\\Users\\Anna\\Documents\\Letter.doc", "",
       "D:\\Backup\\Users\\Anna\\Documents\\Letter.doc"},
      {"C:\\Users\\Anna\\Documents\\Letter.doc", "C:\\Users\\Anna\\",
       "D:\\Backup\\Documents\\Letter.doc"},
      {"E:\\Photos\\2013\\Lake.jpg", "C:\\Users\\Anna\\", "D:\\Backup\\Photos\\2013\\Lake.jpg"},
      {"c:\\users\\anna\\Notes.txt", "C:\\Users\\Anna\\", "D:\\Backup\\users\\anna\\Notes.txt"},
      {"E:\\Data\\a.txt", "", "D:\\Backup\\Data\\a.txt"},
      {"C:\\Data\\a.txt", "", "D:\\Backup\\Data\\a.txt"},
      {"\\\\server\\share\\a.txt", "", "D:\\Backup\\\\server\\share\\a.txt"},
      {"a.txt", "", "D:\\Backup\\a.txt"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(std::string(c.file_path) + " prefix " + c.prefix);
    EXPECT_EQ(MapToBackupPath(c.file_path, "D:\\Backup\\", c.prefix, PathStyle::kWindows),
              c.expected);
  }
}

TEST(PathMap, MapToBackupPathPosixExamples) {
  const MapCase cases[] = {
      {"/home/anna/Documents/Letter.doc", "", "/backup/home/anna/Documents/Letter.doc"},
      {"/home/anna/Documents/Letter.doc", "/home/anna/", "/backup/Documents/Letter.doc"},
      {"/srv/photos/2013/Lake.jpg", "/home/anna/", "/backup/srv/photos/2013/Lake.jpg"},
      {"/Home/Anna/Notes.txt", "/home/anna/", "/backup/Home/Anna/Notes.txt"},
      {"//net/share/a.txt", "", "/backup//net/share/a.txt"},
      {"a.txt", "", "/backup/a.txt"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(std::string(c.file_path) + " prefix " + c.prefix);
    EXPECT_EQ(MapToBackupPath(c.file_path, "/backup/", c.prefix), c.expected);
  }
}

}  // namespace
}  // namespace korvisto
