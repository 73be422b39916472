/*
 * Packs what a scan saw of a source and its copy into two 32-bit numbers, and rebuilds it from
 * them. Pack sorts the facts into cases and puts what does not fit into shared tables; Unpack
 * reads the case back from `state` and takes length and time from the caller. Packed values are
 * positions in this store's tables, so they mean nothing to another store or after Clear.
 */
#include "core/scan/scan_facts.h"

#include <functional>
#include <limits>
#include <stdexcept>

#include "core/platform/clock.h"

namespace korvisto {
namespace {

// Whether `copy` is `source` as a copy's facts hold it: all but the identity, which they do not
// hold (ScanFacts::copy).
bool SameAsSource(const FileStat& copy, const FileStat& source) {
  return copy.kind == source.kind && copy.size == source.size &&
         copy.mtime.tv_sec == source.mtime.tv_sec && copy.mtime.tv_nsec == source.mtime.tv_nsec &&
         copy.mode == source.mode && copy.owner == source.owner && copy.group == source.group &&
         copy.links == source.links && copy.device == 0 && copy.inode == 0;
}

}  // namespace

size_t FactsStore::AttributesHash::operator()(const Attributes& a) const {
  // Widened before the shift, so the owner fills the high half and the group the low: owner 1 and
  // group 2 give 0x100000002.
  const uint64_t ids = (uint64_t{a.owner} << 32) | a.group;
  return std::hash<uint64_t>()(ids) ^ std::hash<uint64_t>()(a.device) ^
         (size_t{a.mode} * 31 + static_cast<size_t>(a.kind)) ^ (size_t{a.links} << 20) ^
         (size_t{a.inode_high} << 40);
}

template <typename T>
uint32_t FactsStore::Append(std::vector<T>& table, T value, uint32_t limit) {
  // Tested before the table grows, so a full table is left unchanged and the returned index always
  // fits its 32 bits.
  if (table.size() >= limit) throw std::length_error("too many scan facts for the catalogue");
  table.push_back(std::move(value));
  return static_cast<uint32_t>(table.size() - 1);
}

uint32_t FactsStore::AttributesOf(const FileStat& stat) {
  const Attributes attributes{stat.kind,
                              stat.mode,
                              stat.owner,
                              stat.group,
                              stat.device,
                              stat.links,
                              static_cast<uint32_t>(uint64_t{stat.inode} >> 32)};
  const auto found = attribute_index_.find(attributes);
  if (found != attribute_index_.end()) return found->second;
  // Keeps the largest `state` within 32 bits: the limit is 1431655764, so the last index gives at
  // most 3 + 1431655763 * 3 + 2 = 4294967294.
  constexpr uint32_t kLimit =
      (std::numeric_limits<uint32_t>::max() - kFirstAttributes) / kCopyKinds;
  const uint32_t index = Append(attributes_, attributes, kLimit);
  attribute_index_.emplace(attributes, index);
  return index;
}

FactsStore::PackedFacts FactsStore::Pack(const ScanFacts& facts, int64_t length, int64_t time) {
  if (!facts.source && !facts.copy) return {kNoSource, 0};
  // Unpack fills in the entry's length and time and sets a copy's device and inode to 0, so facts
  // that disagree with any of this, or a copy without a source, must be kept whole to come back
  // unchanged.
  if (!facts.source || facts.source->size != length ||
      EpochNanoseconds(facts.source->mtime) != time ||
      (facts.copy && (facts.copy->device != 0 || facts.copy->inode != 0))) {
    return {kKeptWhole, Append(whole_, facts)};
  }
  const FileStat& source = *facts.source;
  // With attributes at index 2 and a copy like its source, state is 3 + 2 * 3 + 1 = 10; Unpack
  // gets the kind back as (10 - 3) % 3 = 1 and the index as (10 - 3) / 3 = 2.
  const uint32_t first = kFirstAttributes + AttributesOf(source) * kCopyKinds;
  const auto inode_low = static_cast<uint32_t>(source.inode);
  if (!facts.copy) return {first + kNoCopy, inode_low};
  if (SameAsSource(*facts.copy, source)) return {first + kSameAsSource, inode_low};
  FileStat copy = *facts.copy;
  // `value` must hold the index into copies_ here, which leaves no room for the source's inode, so
  // the copy's unused field carries it.
  copy.inode = source.inode;
  return {first + kOtherCopy, Append(copies_, copy)};
}

std::optional<ScanFacts> FactsStore::Unpack(const PackedFacts& packed, int64_t length,
                                            int64_t time) const {
  if (packed.state == kNoFacts) return std::nullopt;
  if (packed.state == kNoSource) return ScanFacts{};
  if (packed.state == kKeptWhole) return whole_[packed.value];
  const uint32_t copy_kind = (packed.state - kFirstAttributes) % kCopyKinds;
  const Attributes& a = attributes_[(packed.state - kFirstAttributes) / kCopyKinds];
  const FileStat* other_copy = copy_kind == kOtherCopy ? &copies_[packed.value] : nullptr;
  const ino_t inode = other_copy != nullptr
                          ? other_copy->inode
                          : static_cast<ino_t>((uint64_t{a.inode_high} << 32) | packed.value);
  ScanFacts facts;
  facts.source =
      FileStat{a.kind, length, TimespecOfNanoseconds(time), a.mode, a.owner, a.group, a.device,
               inode,  a.links};
  if (copy_kind == kSameAsSource) {
    facts.copy = facts.source;
    facts.copy->device = 0;
  } else if (other_copy != nullptr) {
    facts.copy = *other_copy;
  }
  // In both cases the field holds the source's inode at this point, which is not a fact about the
  // copy.
  if (facts.copy) facts.copy->inode = 0;
  return facts;
}

void FactsStore::Clear() {
  attributes_.clear();
  // Must be emptied together with attributes_, as it holds positions in that table.
  attribute_index_.clear();
  copies_.clear();
  whole_.clear();
}

}  // namespace korvisto
