// Storage for many short texts that live as long as each other: each text is copied into a large
// block, so a text costs its bytes and nothing per allocation.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A TextArena whose texts are named by a 32-bit number instead of a view, for tables of millions
// of short texts where a view (16 bytes) would cost more than the text. Each text is kept with
// its length in front (one byte below 128 bytes).
class TextTable {
 public:
  using Handle = uint32_t;

  // Copies `text` into the table and returns its handle, valid until Clear() or the table's end.
  // Throws std::length_error when the table holds 4 GiB of texts or a text is longer.
  Handle Store(std::string_view text);

  // The text of `handle` (a handle that Store returned since the last Clear()).
  std::string_view Get(Handle handle) const;

  // Frees every text stored.
  void Clear();

 private:
  // A handle is a block's number in the high bits and the offset within it in the low ones.
  static constexpr unsigned kOffsetBits = 16;
  static constexpr size_t kBlockSize = size_t{1} << kOffsetBits;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlockSize;  // bytes used in the last block; a full block asks for a new one
};

}  // namespace korvisto
