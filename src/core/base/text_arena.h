// Storage for many short texts that live as long as each other: each text is copied into a large
// block, so a text costs its bytes and nothing per allocation.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace korvisto {

class TextArena {
 public:
  // Copies `text` into the arena and returns a view of the copy. The copy never moves: the view
  // stays valid until Clear() or the arena's end.
  std::string_view Store(std::string_view text);

  // Frees every text stored.
  void Clear();

 private:
  // A text longer than a quarter block gets a block of its own, so that little space is left
  // unused at the end of a block.
  static constexpr size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the first unused byte of the current block
  size_t left_ = 0;       // unused bytes from free_ on
};

}  // namespace korvisto
