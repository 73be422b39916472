#include "core/scan/catalogue.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_scan.h"
#include "core/scan/dir_scan.h"
#include "support/engine_fixture.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::SetMtime;
using testing::WriteFile;

// An entry with every field, comparable as a whole.
struct Row {
  std::string file_name;
  std::string dest_name;
  TDateTime date = 0;
  int64_t length = 0;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.file_name << " -> " << row.dest_name << " (" << row.length << ", " << row.date
             << ")";
}

Row RowOf(const Dateirec& entry) {
  return {entry.FileName, entry.Destname, entry.Filedate, entry.Filelen};
}

TEST(CatalogueTest, EntriesGiveTheirFolderPairFollowedByTheirName) {
  Catalogue list;
  EXPECT_TRUE(list.empty());
  list.Grow();
  list.Grow();
  ASSERT_EQ(list.size(), 2 * Catalogue::kGrowth);
  const Catalogue::FolderIndex docs = list.AddFolder("/home/anna/docs/", "/backup/docs/");
  const Catalogue::FolderIndex whole = list.AddFolder("/src/a.txt", "/dst/b.txt");
  EXPECT_EQ(list.ReadFolder(docs), "/home/anna/docs/");
  // Names far longer than a block of texts, and enough of them to fill many blocks.
  const std::string long_name(100'000, 'n');
  const timespec noon{1'700'000'000, 987'654'321};
  // Beyond the years that nanoseconds since 1970 hold in 64 bits: the nearest moment within them.
  const timespec far_ahead{time_t{1} << 40, 0};
  list.Set(0, docs, "a.txt", noon, 42);
  list.Set(1, whole, "", far_ahead, 7);
  list.Set(2, docs, long_name, {}, 3);
  for (size_t i = 3; i < 1500; ++i) list.Set(i, docs, std::string(200, 'a' + i % 26), {}, 1);

  EXPECT_EQ(RowOf(list[0]),
            (Row{"/home/anna/docs/a.txt", "/backup/docs/a.txt", TimespecToDateTime(noon), 42}));
  EXPECT_EQ(
      RowOf(list[1]),
      (Row{"/src/a.txt", "/dst/b.txt",
           TimespecToDateTime(TimespecOfNanoseconds(std::numeric_limits<int64_t>::max())), 7}));
  EXPECT_EQ(RowOf(list[2]), (Row{"/home/anna/docs/" + long_name, "/backup/docs/" + long_name,
                                 TimespecToDateTime({}), 3}));
  for (size_t i = 3; i < 1500; ++i) {
    ASSERT_EQ(list[i].FileName, "/home/anna/docs/" + std::string(200, 'a' + i % 26)) << i;
  }
  EXPECT_EQ(RowOf(list[1500]), Row{});  // never filled
  // Pairs of which one folder ends in the other, as a backup's and a restore's are, and one of
  // the same folder twice.
  const struct {
    std::string_view read, write;
  } kPairs[] = {{"/home/anna/", "/backup/home/anna/"},
                {"/backup/home/bob/", "/home/bob/"},
                {"/same/", "/same/"},
                {"", "/backup/"}};
  for (size_t i = 0; i < std::size(kPairs); ++i) {
    const Catalogue::FolderIndex pair = list.AddFolder(kPairs[i].read, kPairs[i].write);
    EXPECT_EQ(list.ReadFolder(pair), kPairs[i].read);
    EXPECT_EQ(list.WriteFolder(pair), kPairs[i].write);
    list.Set(1600 + i, pair, "f", noon, 1);
    EXPECT_EQ(RowOf(list[1600 + i]),
              (Row{std::string(kPairs[i].read) + "f", std::string(kPairs[i].write) + "f",
                   TimespecToDateTime(noon), 1}));
  }
  EXPECT_EQ(list.ReadFolder(docs), "/home/anna/docs/");
  EXPECT_EQ(list.WriteFolder(whole), "/dst/b.txt");
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);
}

TEST(CatalogueTest, RemoveIfKeepsTheOthersInOrder) {
  Catalogue list;
  list.Grow();
  list.Grow();
  const Catalogue::FolderIndex folder = list.AddFolder("/s/", "/d/");
  for (size_t i = 0; i < 1200; ++i) list.Set(i, folder, std::to_string(i), {}, int64_t(i));
  // Only the first 1100 entries are in use; every third of them goes.
  const size_t kept =
      list.RemoveIf(1100, [](const Dateirec& entry) { return entry.Filelen % 3 == 0; });
  ASSERT_EQ(kept, 733u);
  for (size_t i = 0; i < kept; ++i) {
    const int64_t expected = int64_t(i / 2 * 3 + 1 + i % 2);
    ASSERT_EQ(RowOf(list[i]),
              (Row{"/s/" + std::to_string(expected), "/d/" + std::to_string(expected),
                   TimespecToDateTime({}), expected}))
        << i;
  }
}

// ---- Scans: one folder pair per walked folder gives what mapping each file did ----

enum class ScanKind { kBackup, kRestore, kFolderRestore };

class CatalogueScanTest : public testing::EngineFixture {
 protected:
  CatalogueScanTest() {
    std::time_t mtime = 1'700'000'000;
    for (const char* name :
         {"a.txt", "b.doc", ".hidden", "name with spaces.TXT", "sub/c.txt", "sub/deeper/d.txt",
          "sub/deeper/e.doc", "subway/f.txt", "x/y/z/g.doc", "x/h.txt"}) {
      WriteFile(src(name), std::string(std::string_view(name).size(), 'x'));
      SetMtime(src(name), mtime += 3600);
    }
    MakeDirs(src("empty"));
  }

  // The files of a backup of the source tree made without a prefix, and the leftover of a copy
  // that was cut off, which a restore passes over.
  void WriteBackupTree() {
    for (const char* name : {"a.txt", "sub/c.txt", "sub/deeper/d.txt", "subway/f.txt",
                             "x/y/z/g.doc", "sub/.korvisto-Ab12Cd.tmp"}) {
      WriteFile(copy_of(name), "copy of " + std::string(name));
    }
  }

  std::vector<Row> Catalogue() const {
    std::vector<Row> rows;
    for (int32_t i = 0; i < engine_.FileCount; ++i) {
      rows.push_back(RowOf(engine_.FileList[static_cast<size_t>(i)]));
    }
    return rows;
  }

  bool Excluded(const std::string& path) const {
    for (const std::string& excluded : engine_.ExcludedFolders) {
      if (StartsWith(path, excluded)) return true;
    }
    return false;
  }

  // Walks `folder` as the scans do and maps each file on its own with `place` (nullopt: the
  // file is left out).
  using PerFilePlace =
      std::function<std::optional<std::string>(const std::string& path, const SearchRec& rec)>;
  void WalkPerFile(const std::string& folder, const std::string& mask, const PerFilePlace& place,
                   std::vector<Row>& rows) {
    ScanTree(folder, mask, 0, host_, [&](const std::string& path, const SearchRec& rec) {
      if (const std::optional<std::string> dest = place(path, rec)) {
        rows.push_back({path + rec.Name, *dest, TimespecToDateTime(rec.TimeStamp), rec.Size});
      }
      return true;
    });
  }

  // What a backup scan of `masks` appended when it mapped each file with MapToBackupPath.
  std::vector<Row> PerFileBackup(const std::string& masks) {
    std::vector<Row> rows;
    for (const std::string& mask : SplitAtSemicolons(masks)) {
      WalkPerFile(
          dir_ / "src/", mask,
          [&](const std::string& path, const SearchRec& rec) {
            if (Excluded(path)) return std::optional<std::string>();
            return std::optional(
                MapToBackupPath(path + rec.Name, engine_.TargetBase, engine_.IgnorePrefix));
          },
          rows);
    }
    return rows;
  }

  // What a restore scan appended when it mapped each file with MapToRestorePath.
  std::vector<Row> PerFileRestore() {
    std::vector<Row> rows;
    WalkPerFile(
        target() + "/", "*.*",
        [&](const std::string& path, const SearchRec& rec) {
          if (IsCopyTempName(rec.Name) || Excluded(path)) return std::optional<std::string>();
          return std::optional(MapToRestorePath(engine_.SourceBase, engine_.TargetBase,
                                                engine_.IgnorePrefix, path + rec.Name,
                                                DirectoryExists));
        },
        rows);
    return rows;
  }

  // What a selective restore scan appended when it placed each file on its own.
  std::vector<Row> PerFileFolderRestore() {
    std::vector<Row> rows;
    WalkPerFile(
        engine_.SourceBase, "*.*",
        [&](const std::string& path, const SearchRec& rec) {
          if (IsCopyTempName(rec.Name)) return std::optional<std::string>();
          return std::optional(engine_.TargetBase +
                               (path + rec.Name).substr(engine_.SourceBase.size()));
        },
        rows);
    return rows;
  }
};

TEST_F(CatalogueScanTest, FolderPairsGiveExactlyThePerFilePlaces) {
  struct Case {
    const char* name;
    ScanKind kind;
    const char* masks;   // backup: the job row's masks
    std::string prefix;  // IgnorePrefix
    std::vector<std::string> excluded;
    std::string folder;  // selective restore: the source folder chosen
    // Created below the restore's root folder followed by the prefix: the places that the
    // restore takes for the prefixed place of a file in the backup's folder of that name.
    std::vector<std::string> prefixed_folders;
    size_t files;  // catalogue entries expected
  };
  const std::string source = dir_ / "src";
  const std::string root = dir_ / "root";
  const std::string in_backup = source.substr(1);  // where the backup keeps the source folder
  const Case cases[] = {
      {"backup, every file", ScanKind::kBackup, "*.*", "", {}, "", {}, 10},
      {"backup, masks overlap, empty mask",
       ScanKind::kBackup,
       "*.txt;*.*;;*.doc",
       "",
       {},
       "",
       {},
       19},
      {"backup, prefix of the source folder",
       ScanKind::kBackup,
       "*.*",
       source + "/",
       {},
       "",
       {},
       10},
      {"backup, prefix of a subfolder only",
       ScanKind::kBackup,
       "*.*",
       source + "/sub/",
       {},
       "",
       {},
       10},
      {"backup, prefix in other letter case",
       ScanKind::kBackup,
       "*.*",
       dir_ / "SRC/",
       {},
       "",
       {},
       10},
      {"backup, exclusion as a plain text prefix",
       ScanKind::kBackup,
       "*.txt;*.doc",
       source + "/",
       {source + "/sub", source + "/x/y/"},
       "",
       {},
       4},
      {"restore onto a root", ScanKind::kRestore, "", "", {}, "", {}, 5},
      {"restore, prefix places partly there",
       ScanKind::kRestore,
       "",
       source + "/",
       {},
       "",
       {in_backup, in_backup + "/sub/deeper", in_backup + "/x/y/z"},
       5},
      {"restore, prefix folders missing", ScanKind::kRestore, "", source + "/", {}, "", {}, 5},
      {"restore, exclusion as a plain text prefix",
       ScanKind::kRestore,
       "",
       "",
       {copy_of("sub")},
       "",
       {},
       2},
      {"selective restore of a folder",
       ScanKind::kFolderRestore,
       "",
       "",
       {},
       source + "/sub",
       {},
       2},
      {"selective restore of the whole tree", ScanKind::kFolderRestore, "", "", {}, source, {}, 5},
  };
  WriteBackupTree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root);
    for (const std::string& folder : c.prefixed_folders) {
      MakeDirs(BelowRoot(root, c.prefix) + folder);
    }
    engine_.ResetFileList();
    engine_.IgnorePrefix = c.prefix;
    engine_.ExcludedFolders = c.excluded;
    std::vector<Row> per_file;
    switch (c.kind) {
      case ScanKind::kBackup:
        CollectBackupFiles(engine_, source, target(), c.masks);
        per_file = PerFileBackup(c.masks);
        break;
      case ScanKind::kRestore:
        CollectRestoreFiles(engine_, target(), root, CopyLeftovers::kPassOver);
        per_file = PerFileRestore();
        break;
      case ScanKind::kFolderRestore:
        // The backup was made without a prefix: the folder lies at its full path below it.
        engine_.IgnorePrefix = "";
        CollectFolderRestoreFiles(engine_, target(), c.folder, root);
        per_file = PerFileFolderRestore();
        break;
    }
    EXPECT_EQ(engine_.FileCount, static_cast<int32_t>(c.files));
    EXPECT_EQ(Catalogue(), per_file);
  }
}

TEST_F(CatalogueScanTest, EachWalkMapsItsFoldersAfresh) {
  // Two job rows over the same folder into two targets: the second walk begins in the folder
  // that the first one ended in, and must not take that folder's place from it.
  const std::string folder = src("x/y/z");
  CollectBackupFiles(engine_, folder, dir_ / "one", "*.*");
  CollectBackupFiles(engine_, folder, dir_ / "two", "*.*");
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, std::string>>{
                           {src("x/y/z/g.doc"), dir_ / "one" + src("x/y/z/g.doc")},
                           {src("x/y/z/g.doc"), dir_ / "two" + src("x/y/z/g.doc")}}));
}

}  // namespace
}  // namespace korvisto
