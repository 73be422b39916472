#include "core/engine.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::RecordingHost;
using testing::TempDir;
using testing::WriteFile;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine_(host_, settings_, IsoLocale()) { settings_.Sekunden = 0; }

  static Locale IsoLocale() {
    Locale locale;
    locale.short_date_format = "%Y-%m-%d";
    locale.long_time_format = "%H:%M:%S";
    return locale;
  }

  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < engine_.FileCount; ++i) {
      names.push_back(engine_.FileList[static_cast<size_t>(i)].FileName);
    }
    return names;
  }

  // The run log without the time stamps, which hold the moment of the test.
  std::vector<std::string> LogWithoutTimeStamps() const {
    static const std::regex time_stamp(R"(^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?(: ))");
    std::vector<std::string> lines;
    for (const std::string& line : engine_.RunMessages.lines()) {
      lines.push_back(std::regex_replace(line, time_stamp, "TS$2"));
    }
    return lines;
  }

  RecordingHost host_;
  Settings settings_;
  Engine engine_;
  TempDir dir_;
};

TEST_F(EngineTest, ResetEmptiesTheCatalogueAndTakesTheHashSetting) {
  engine_.FileList.resize(1000);
  engine_.FileCount = 5;
  engine_.FileIndex = 3;
  engine_.ResultCount = 2;
  engine_.FilePause = 7;
  engine_.TargetBase = "/backup/";
  engine_.ExcludedFolders = {"/tmp"};
  engine_.RunMessages.Add("earlier");
  settings_.Hash = true;
  engine_.ResetFileList();
  EXPECT_TRUE(engine_.FileList.empty());
  EXPECT_EQ(engine_.FileCount, 0);
  EXPECT_EQ(engine_.FileIndex, 0);
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_TRUE(engine_.HashCheck);
  EXPECT_EQ(engine_.FilePause, 7);
  EXPECT_EQ(engine_.TargetBase, "/backup/");
  EXPECT_EQ(engine_.ExcludedFolders.size(), 1u);
  EXPECT_EQ(engine_.RunMessages.Count(), 1);
}

TEST_F(EngineTest, ExclusionIsAPlainCaseSensitiveTextPrefix) {
  struct Case {
    std::vector<std::string> excluded;
    const char* folder;
    bool added;
  } cases[] = {
      {{"/data/temp"}, "/data/temp/", false},      {{"/data/temp"}, "/data/temporary/", false},
      {{"/data/temp"}, "/data/temp/sub/", false},  {{"/data/temp/"}, "/data/temp/", false},
      {{"/data/temp/"}, "/data/temporary/", true}, {{"/Data/Temp"}, "/data/temp/", true},
      {{"/other", ""}, "/anything/", false},       {{}, "/data/temp/", true},
  };
  engine_.TargetBase = "/backup/";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " against " + std::to_string(c.excluded.size()));
    engine_.ResetFileList();
    engine_.ExcludedFolders = c.excluded;
    EXPECT_TRUE(engine_.AddBackupEntry(c.folder, SearchRec{"a.txt", 3, 1.5}));
    EXPECT_EQ(engine_.FileCount, c.added ? 1 : 0);
  }
}

TEST_F(EngineTest, AddBackupEntryFillsTheEntryAndReportsAbort) {
  engine_.TargetBase = "/backup/";
  engine_.IgnorePrefix = "/home/anna/";
  EXPECT_TRUE(engine_.AddBackupEntry("/home/anna/docs/", SearchRec{"a.txt", 42, 46371.5}));
  engine_.AbortRun = true;
  EXPECT_FALSE(engine_.AddBackupEntry("/srv/", SearchRec{"b.txt", 7, 2.25}));
  ASSERT_EQ(engine_.FileCount, 2);
  const Dateirec& first = engine_.FileList[0];
  EXPECT_EQ(first.FileName, "/home/anna/docs/a.txt");
  EXPECT_EQ(first.Destname, "/backup/docs/a.txt");
  EXPECT_EQ(first.Filelen, 42);
  EXPECT_EQ(first.Filedate, 46371.5);
  EXPECT_EQ(engine_.FileList[1].Destname, "/backup/srv/b.txt");
}

TEST_F(EngineTest, CatalogueGrowsByAThousandEntries) {
  engine_.TargetBase = "/backup/";
  for (int i = 0; i < 1000; ++i) engine_.AddBackupEntry("/d/", SearchRec{std::to_string(i), 1, 1});
  EXPECT_EQ(engine_.FileList.size(), 1000u);
  engine_.AddBackupEntry("/d/", SearchRec{"last", 1, 1});
  EXPECT_EQ(engine_.FileList.size(), 2000u);
  EXPECT_EQ(engine_.FileCount, 1001);
  EXPECT_EQ(engine_.FileList[1000].FileName, "/d/last");
}

TEST_F(EngineTest, CollectBackupFilesScansMaskByMask) {
  WriteFile(dir_ / "src/a.doc", "a");
  WriteFile(dir_ / "src/b.txt", "bb");
  WriteFile(dir_ / "src/c.pdf", "ccc");
  WriteFile(dir_ / "src/sub/d.doc", "dddd");
  settings_.Sekunden = 1;
  engine_.CollectBackupFiles(dir_ / "src", dir_ / "backup", "*.doc;*.txt");

  EXPECT_EQ(FileNames(), (std::vector<std::string>{dir_ / "src/a.doc", dir_ / "src/sub/d.doc",
                                                   dir_ / "src/b.txt"}));
  EXPECT_EQ(engine_.FileList[1].Destname, dir_ / "backup" + dir_ / "src/sub/d.doc");
  EXPECT_EQ(engine_.FileList[1].Filelen, 4);
  EXPECT_EQ(engine_.FilePause, 1);
  EXPECT_EQ(engine_.TargetBase, dir_ / "backup/");
  EXPECT_EQ(LogWithoutTimeStamps(),
            (std::vector<std::string>{
                "TS: Search files with Mask: *.doc;*.txt to Backup in " + dir_ / "src",
                "2 files found.", "3 files found."}));
  EXPECT_EQ(host_.captions, (std::vector<std::string>{"2 files found.", "3 files found."}));
}

TEST_F(EngineTest, OverlappingAndEmptyMasks) {
  WriteFile(dir_ / "src/a.doc", "a");
  WriteFile(dir_ / "src/b.txt", "b");
  engine_.CollectBackupFiles(dir_ / "src/", dir_ / "backup/", "*.*;*.DOC;");
  EXPECT_EQ(engine_.FileCount, 3);
  EXPECT_EQ(engine_.FileList[2].FileName, dir_ / "src/a.doc");
  EXPECT_EQ(LogWithoutTimeStamps().back(), "3 files found.");
  EXPECT_EQ(engine_.RunMessages.Count(), 4);
}

TEST_F(EngineTest, EmptyFolderLogsTheSearchAndScansNothing) {
  engine_.CollectBackupFiles("", "/backup", "*.*");
  EXPECT_EQ(engine_.FileCount, 0);
  EXPECT_EQ(engine_.TargetBase, "/backup");
  EXPECT_EQ(LogWithoutTimeStamps(),
            (std::vector<std::string>{"TS: Search files with Mask: *.* to Backup in "}));
  EXPECT_TRUE(host_.captions.empty());
}

}  // namespace
}  // namespace korvisto
