#include "core/base/text_arena.h"

#include <cstring>

namespace korvisto {

std::string_view TextArena::Store(std::string_view text) {
  if (text.empty()) return {};
  char* copy = nullptr;
  if (text.size() > kBlockSize / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    copy = blocks_.back().get();
  } else {
    if (text.size() > left_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      free_ = blocks_.back().get();
      left_ = kBlockSize;
    }
    copy = free_;
    free_ += text.size();
    left_ -= text.size();
  }
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void TextArena::Clear() {
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
}

}  // namespace korvisto
