#include "core/base/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvisto {
namespace {

// Lengths at each step of the length in front (127/128, 16383/16384), at a block's end (a text
// and its prefix of 65 536 bytes fill a block; one byte more needs a block of its own) and far
// beyond, each between short texts so that every block is left part full.
TEST(TextTableTest, GivesBackEveryTextStored) {
  const size_t kLengths[] = {0, 1, 127, 128, 16'383, 16'384, 65'533, 65'534, 65'535, 200'000};
  std::vector<std::string> texts;
  for (size_t length : kLengths) {
    texts.push_back("short " + std::to_string(length));
    texts.push_back(std::string(length, static_cast<char>('a' + length % 26)));
  }
  for (int i = 0; i < 20'000; ++i) texts.push_back("file" + std::to_string(i) + ".dat");
  TextTable table;
  std::vector<TextTable::Handle> handles;
  for (const std::string& text : texts) handles.push_back(table.Store(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(table.Get(handles[i]), texts[i])
        << "text " << i << ", " << texts[i].size() << " bytes";
  }
  table.Clear();
  const TextTable::Handle again = table.Store("after clearing");
  EXPECT_EQ(table.Get(again), "after clearing");
}

}  // namespace
}  // namespace korvisto
