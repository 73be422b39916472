#include "core/platform/folder_plans.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvisto {
namespace {

using Names = std::vector<std::string>;

// Each plan given a mode of its own, to tell them apart.
void Give(FolderPlans& plans, const Names& names, mode_t mode) {
  plans.At(names, names.size()).own_mode = mode;
}

std::vector<std::pair<Names, mode_t>> Applied(const FolderPlans& plans) {
  std::vector<std::pair<Names, mode_t>> applied;
  plans.ForEachDeepestFirst([&](const Names& names, const FolderPlan& plan) {
    applied.emplace_back(names, plan.own_mode.value_or(0));
  });
  return applied;
}

TEST(FolderPlansTest, EachLevelHasOnePlanNamedByItsWholePath) {
  FolderPlans plans;
  Give(plans, {"a", "x"}, 01);
  Give(plans, {"b", "x"}, 02);  // the same name below another parent
  Give(plans, {"a"}, 03);
  Give(plans, {}, 04);  // the base itself
  EXPECT_EQ(plans.At({"a", "x", "deeper"}, 2).own_mode, 01);
  EXPECT_EQ(plans.At({"b", "x"}, 2).own_mode, 02);
  EXPECT_EQ(plans.At({"a", "x"}, 1).own_mode, 03);
  EXPECT_EQ(plans.At({"anything"}, 0).own_mode, 04);
  // A level met only on the way to another, or only asked for, has a plan that does nothing.
  EXPECT_FALSE(plans.At({"b"}, 1).own_mode);
  EXPECT_FALSE(plans.At({"c"}, 1).mirror);
  EXPECT_FALSE(plans.At({"c"}, 1).walked);
}

TEST(FolderPlansTest, GivesTheLevelsThatDoSomethingDeepestFirst) {
  FolderPlans plans;
  Give(plans, {"a"}, 01);
  Give(plans, {}, 02);
  Give(plans, {"a", "x", "1"}, 03);
  Give(plans, {"b", "y"}, 04);
  Give(plans, {"a", "x"}, 05);
  plans.At({"a", "z"}, 2).walked = true;  // nothing to do
  plans.At({"b", "m"}, 2).mirror = FolderPlan::Mirror{0755, 0, 0};
  const std::vector<std::pair<Names, mode_t>> applied = Applied(plans);
  const std::vector<std::pair<Names, mode_t>> expected = {
      {{"a", "x", "1"}, 03}, {{"a", "x"}, 05}, {{"b", "y"}, 04},
      {{"b", "m"}, 0},       {{"a"}, 01},      {{}, 02},
  };
  EXPECT_EQ(applied, expected);
}

// Enough levels that the table grows many times; then cleared, it holds none.
TEST(FolderPlansTest, KeepsManyLevelsUntilCleared) {
  FolderPlans plans;
  constexpr int kParents = 100;
  constexpr int kChildren = 50;
  for (int p = 0; p < kParents; ++p) {
    for (int c = 0; c < kChildren; ++c) {
      Give(plans, {"p" + std::to_string(p), "c" + std::to_string(c)}, p * kChildren + c);
    }
  }
  for (int p = 0; p < kParents; ++p) {
    for (int c = 0; c < kChildren; ++c) {
      const Names names = {"p" + std::to_string(p), "c" + std::to_string(c)};
      ASSERT_EQ(plans.At(names, 2).own_mode, p * kChildren + c) << names[0] << "/" << names[1];
    }
  }
  EXPECT_EQ(Applied(plans).size(), size_t{kParents * kChildren});
  plans.Clear();
  EXPECT_TRUE(Applied(plans).empty());
  EXPECT_FALSE(plans.At({"p1", "c1"}, 2).own_mode);
}

}  // namespace
}  // namespace korvisto
