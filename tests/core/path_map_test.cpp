/*
 * Checks, on text alone, how a source path becomes a place in the backup and how a backup path
 * becomes a place to restore to. Each test walks a table of literal paths. The restore tables go
 * through CheckRestoreCases, which answers the question whether a folder exists from the table
 * row, so the results don't depend on the disk. Path style is an argument, so the drive letter
 * cases run on a POSIX system too.
 */
#include "core/base/path_map.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

// The backup folder is not part of a row, since each test uses one fixed folder for its whole
// table.
struct MapCase {
  const char* file_path;
  // An empty prefix means that nothing but the drive or the leading delimiter is taken off.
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
    // All rows share one expectation, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(c.file_path) + " prefix " + c.prefix);
    EXPECT_EQ(MapToBackupPath(c.file_path, "D:\\Backup\\", c.prefix, PathStyle::kWindows),
              c.expected);
  }
}

// A path outside the prefix keeps all its folders. With the prefix /home/anna/,
// /home/anna/Documents/Letter.doc leaves Documents/Letter.doc to follow /backup/, while
// /srv/photos/2013/Lake.jpg loses just its first slash.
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
    // The style is left out here, so this also holds the default to POSIX rules.
    EXPECT_EQ(MapToBackupPath(c.file_path, "/backup/", c.prefix), c.expected);
  }
}

// One restore of one backup path. The two bases may come with or without a trailing delimiter, and
// the tables hold both forms.
struct RestoreCase {
  const char* use;
  const char* source_base;
  const char* target_base;
  const char* prefix;
  const char* file_path;
  const char* existing_folder;  // the one folder that the probe reports as existing
  const char* expected;
};

// Runs each row with a probe that knows at most one folder, so that a row decides alone whether
// the place under the prefix is taken.
void CheckRestoreCases(const std::vector<RestoreCase>& cases, PathStyle style) {
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.use);
    std::vector<std::string> probed;
    // The folder is compared as exact text, so a mapping that asks without the trailing delimiter
    // gets no for an answer and the row fails.
    const FolderProbe probe = [&](const std::string& folder) {
      probed.push_back(folder);
      return folder == c.existing_folder;
    };
    EXPECT_EQ(MapToRestorePath(c.source_base, c.target_base, c.prefix, c.file_path, probe, style),
              c.expected);
    // Without a prefix there is just one possible place, so the mapping has nothing to ask and
    // must leave the probe alone.
    if (*c.prefix == '\0') {
      EXPECT_TRUE(probed.empty());
    }
  }
}

TEST(PathMap, MapToRestorePathWindowsExamples) {
  CheckRestoreCases(
      {
          {"Restore to C:", "E:\\Backup\\", "C:\\", "", "E:\\Backup\\Work\\Docs\\a.txt", "",
           "C:\\Work\\Docs\\a.txt"},
          {"Restore to D:", "E:\\Backup\\", "D:\\", "", "E:\\Backup\\Work\\Docs\\a.txt", "",
           "D:\\Work\\Docs\\a.txt"},
          {"Restore to D:, C:\\Work\\Docs\\ exists", "E:\\Backup\\", "D:\\", "C:\\Work\\",
           "E:\\Backup\\Docs\\a.txt", "C:\\Work\\Docs\\", "C:\\Work\\Docs\\a.txt"},
          {"Restore to D:, C:\\Work\\Docs\\ missing", "E:\\Backup\\", "D:\\", "C:\\Work\\",
           "E:\\Backup\\Docs\\a.txt", "", "D:\\Docs\\a.txt"},
          {"Restore to C: of a file from D:\\Data, C:\\Work\\Data\\ missing", "E:\\Backup\\",
           "C:\\", "C:\\Work\\", "E:\\Backup\\Data\\x.txt", "", "C:\\Data\\x.txt"},
          {"Restore to C: of a file from D:\\Data, C:\\Work\\Data\\ exists", "E:\\Backup\\", "C:\\",
           "C:\\Work\\", "E:\\Backup\\Data\\x.txt", "C:\\Work\\Data\\", "C:\\Work\\Data\\x.txt"},
          {"Selective restore dialog, drive answered d", "E:\\Backup", "d:", "",
           "E:\\Backup\\Work\\Docs", "", "d:\\Work\\Docs"},
      },
      PathStyle::kWindows);
}

// Unlike on Windows, the prefix is looked for below the restore root. With root /mnt/d/ and prefix
// /work/, an existing /mnt/d/work/docs/ is used, but an existing /work/docs/ is not, so nothing
// lands outside the chosen root.
TEST(PathMap, MapToRestorePathPosixExamples) {
  // Backup folder /backup; a backup without prefix stores /work/docs/a.txt as
  // /backup/work/docs/a.txt, with prefix /work/ as /backup/docs/a.txt.
  CheckRestoreCases(
      {
          {"Restore to /", "/backup/", "/", "", "/backup/work/docs/a.txt", "", "/work/docs/a.txt"},
          {"Restore to /mnt/d", "/backup/", "/mnt/d/", "", "/backup/work/docs/a.txt", "",
           "/mnt/d/work/docs/a.txt"},
          {"Restore to /mnt/d, /mnt/d/work/docs/ exists", "/backup/", "/mnt/d/", "/work/",
           "/backup/docs/a.txt", "/mnt/d/work/docs/", "/mnt/d/work/docs/a.txt"},
          {"Restore to /mnt/d stays below it, /work/docs/ exists", "/backup/", "/mnt/d/", "/work/",
           "/backup/docs/a.txt", "/work/docs/", "/mnt/d/docs/a.txt"},
          {"Restore to /mnt/d, /work/docs/ missing", "/backup/", "/mnt/d/", "/work/",
           "/backup/docs/a.txt", "", "/mnt/d/docs/a.txt"},
          {"Restore to / of a file from /data, /work/data/ missing", "/backup/", "/", "/work/",
           "/backup/data/x.txt", "", "/data/x.txt"},
          {"Restore to / of a file from /data, /work/data/ exists", "/backup/", "/", "/work/",
           "/backup/data/x.txt", "/work/data/", "/work/data/x.txt"},
          {"Selective restore, root /mnt/d", "/backup", "/mnt/d", "", "/backup/work/docs", "",
           "/mnt/d/work/docs"},
      },
      PathStyle::kPosix);
}

// A folder inside the backup turns into the source folder it stands for, and any other folder
// comes back unchanged. The match ends at a folder boundary: /backup-old/work does not count as
// inside /backup.
TEST(PathMap, SelectedRestoreFolderMapsOnlyFoldersInsideTheBackup) {
  struct Case {
    const char* backup;
    const char* folder;
    const char* prefix;
    const char* expected;
  } cases[] = {
      {"/backup", "/backup/work/docs", "", "/work/docs"},
      {"/backup/", "/backup/work/docs", "", "/work/docs"},
      {"/backup", "/backup", "", "/"},
      {"/backup", "/work/docs", "", "/work/docs"},
      {"/backup", "/backup-old/work", "", "/backup-old/work"},
      {"/backup", "/backup/docs", "/work/", "/work/docs"},
      {"/backup", "/backup/deep/other", "/work/", "/deep/other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " in " + c.backup);
    // The probe is asked about the parent of the selected folder. /backup/docs has /work/ as its
    // parent under the prefix, which exists, so the result is /work/docs; for /backup/deep/other
    // the answer is no and the prefix is left out.
    EXPECT_EQ(SelectedRestoreFolder(c.backup, c.folder, c.prefix,
                                    [](const std::string& folder) { return folder == "/work/"; }),
              c.expected);
  }
}

// Exactly one delimiter stands at the seam whether or not the root ends in one, and a trailing
// delimiter of the path is kept.
TEST(PathMap, BelowRoot) {
  EXPECT_EQ(BelowRoot("/", "/work/docs"), "/work/docs");
  EXPECT_EQ(BelowRoot("/mnt/new", "/work/docs"), "/mnt/new/work/docs");
  EXPECT_EQ(BelowRoot("/mnt/new/", "/work/docs/"), "/mnt/new/work/docs/");
}

}  // namespace
}  // namespace korvisto
