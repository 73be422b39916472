/*
 * Stores index and hash pairs in a slot table that doubles before more than half would be in use,
 * so probing always reaches a free slot.
 */
#include "core/base/index_set.h"

#include <utility>

namespace korvisto {

void IndexSet::Place(Slot slot) {
  const size_t mask = slots_.size() - 1;
  size_t at = slot.hash & mask;
  while (slots_[at].index != kFree) at = (at + 1) & mask;
  slots_[at] = slot;
}

void IndexSet::Add(Index index, size_t hash) {
  // The first Add makes 16 slots; the ninth (9 * 2 > 16) makes 32.
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : slots_.size() * 2));
    for (const Slot& slot : old) {
      if (slot.index != kFree) Place(slot);
    }
  }
  Place({index, static_cast<uint32_t>(hash)});
  ++count_;
}

void IndexSet::Clear() {
  slots_ = {};
  count_ = 0;
}

}  // namespace korvisto
