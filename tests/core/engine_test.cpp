#include "core/engine.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace korvisto {
namespace {

using EngineTest = testing::EngineFixture;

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

TEST_F(EngineTest, CatalogueGrowsByAThousandEntries) {
  for (int i = 0; i < 1000; ++i) engine_.AppendEntry({std::to_string(i), "", 1, 1});
  EXPECT_EQ(engine_.FileList.size(), 1000u);
  engine_.AppendEntry({"last", "", 1, 1});
  EXPECT_EQ(engine_.FileList.size(), 2000u);
  EXPECT_EQ(engine_.FileCount, 1001);
  EXPECT_EQ(engine_.FileList[1000].FileName, "last");
}

}  // namespace
}  // namespace korvisto
