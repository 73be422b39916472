#include "core/base/index_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvisto {
namespace {

// The set holds indices of `texts`, found by their text.
struct Table {
  std::vector<std::string> texts;
  IndexSet set;
  std::function<size_t(const std::string&)> hash = std::hash<std::string>();

  std::optional<IndexSet::Index> Find(const std::string& text) const {
    return set.Find(hash(text), [&](IndexSet::Index index) { return texts[index] == text; });
  }
  void Add(const std::string& text) {
    texts.push_back(text);
    set.Add(static_cast<IndexSet::Index>(texts.size() - 1), hash(text));
  }
};

// Enough indices that the slots grow many times; with a hash that gives every text the same
// value, and one that differs only above the low 32 bits, the texts alone tell them apart.
TEST(IndexSetTest, FindsEveryIndexAddedByWhatItStandsFor) {
  const struct {
    const char* name;
    std::function<size_t(const std::string&)> hash;
    int count;
  } kCases[] = {
      {"standard hash", std::hash<std::string>(), 20'000},
      {"one hash for all", [](const std::string&) { return size_t{7}; }, 300},
      {"hashes alike in their low half",
       [](const std::string& text) { return size_t{text.size()} << 32 | 5; }, 300},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Table table;
    table.hash = c.hash;
    EXPECT_FALSE(table.Find("f0"));
    for (int i = 0; i < c.count; ++i) table.Add("f" + std::to_string(i));
    for (int i = 0; i < c.count; ++i) {
      ASSERT_EQ(table.Find("f" + std::to_string(i)), IndexSet::Index(i)) << i;
    }
    EXPECT_FALSE(table.Find("f" + std::to_string(c.count)));
    EXPECT_FALSE(table.Find(""));
    table.set.Clear();
    EXPECT_FALSE(table.Find("f1"));
    table.set.Add(1, table.hash("f1"));
    EXPECT_EQ(table.Find("f1"), IndexSet::Index(1));
  }
}

}  // namespace
}  // namespace korvisto
