#include "core/base/text_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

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

namespace {

// The bytes of the length in front of a text of `length` bytes: 7 bits each, lowest first, the
// high bit set on all but the last.
size_t PrefixSize(size_t length) {
  size_t size = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++size;
  }
  return size;
}

}  // namespace

TextTable::Handle TextTable::Store(std::string_view text) {
  const size_t size = PrefixSize(text.size()) + text.size();
  const size_t room = std::max(size, kBlockSize);
  if (used_ + size > kBlockSize || size > kBlockSize) {
    // A text longer than a block gets a block of its own, which is then full.
    if (blocks_.size() >> (32 - kOffsetBits) != 0 || text.size() > UINT32_MAX) {
      throw std::length_error("too many texts for one table");
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(room));
    used_ = 0;
  }
  char* out = blocks_.back().get() + used_;
  const auto handle = static_cast<Handle>(((blocks_.size() - 1) << kOffsetBits) | used_);
  for (size_t length = text.size();; length >>= 7) {
    *out++ = static_cast<char>((length & 0x7f) | (length >= 0x80 ? 0x80 : 0));
    if (length < 0x80) break;
  }
  std::memcpy(out, text.data(), text.size());
  used_ = size > kBlockSize ? kBlockSize : used_ + size;
  return handle;
}

std::string_view TextTable::Get(Handle handle) const {
  const char* in = blocks_[handle >> kOffsetBits].get() + (handle & (kBlockSize - 1));
  size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    length |= size_t{byte & 0x7fu} << shift;
    if ((byte & 0x80) == 0) break;
  }
  return {in, length};
}

void TextTable::Clear() {
  blocks_.clear();
  used_ = kBlockSize;
}

}  // namespace korvisto
