// A hash set of indices into a table kept elsewhere (the levels of a tree, the folders of a
// catalogue), for tables of tens of thousands of records or more: each index costs 8 bytes a
// slot, at most half the slots in use, where a node of a standard set costs 32 bytes or more and
// a copy of the text it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvisto {

class IndexSet {
 public:
  using Index = uint32_t;

  // The index added with `hash` for which `same(index)` is true; nullopt when there is none.
  // `same` is asked only about indices added with the same hash (its low 32 bits).
  template <typename Same>
  std::optional<Index> Find(size_t hash, const Same& same) const {
    if (slots_.empty()) return std::nullopt;
    const auto low = static_cast<uint32_t>(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = low & mask; slots_[at].index != kFree; at = (at + 1) & mask) {
      if (slots_[at].hash == low && same(slots_[at].index)) {
        return slots_[at].index;
      }
    }
    return std::nullopt;
  }

  // Adds `index` (below the largest Index), whose hash is `hash`; the caller found no index of
  // the same record before.
  void Add(Index index, size_t hash);

  // Forgets every index.
  void Clear();

 private:
  static constexpr Index kFree = ~Index{0};
  struct Slot {
    Index index = kFree;
    uint32_t hash = 0;  // the low 32 bits of the index's hash
  };

  // Puts `slot` into the first free slot from its hash on.
  void Place(Slot slot);

  std::vector<Slot> slots_;  // open addressing with linear probing; none or a power of 2
  size_t count_ = 0;
};

}  // namespace korvisto
