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
  const uint64_t ids = (uint64_t{a.owner} << 32) | a.group;
  return std::hash<uint64_t>()(ids) ^ std::hash<uint64_t>()(a.device) ^
         (size_t{a.mode} * 31 + static_cast<size_t>(a.kind)) ^ (size_t{a.links} << 20);
}

template <typename T>
uint32_t FactsStore::Append(std::vector<T>& table, T value) {
  if (table.size() >= std::numeric_limits<uint32_t>::max() - kFirstAttributes) {
    throw std::length_error("too many scan facts for the catalogue");
  }
  table.push_back(std::move(value));
  return static_cast<uint32_t>(table.size() - 1);
}

uint32_t FactsStore::AttributesOf(const FileStat& stat) {
  const Attributes attributes{stat.kind,  stat.mode,   stat.owner,
                              stat.group, stat.device, stat.links};
  const auto found = attribute_index_.find(attributes);
  if (found != attribute_index_.end()) return found->second;
  const uint32_t index = Append(attributes_, attributes);
  attribute_index_.emplace(attributes, index);
  return index;
}

FactsStore::PackedFacts FactsStore::Pack(const ScanFacts& facts, int64_t length, int64_t time) {
  if (!facts.source) {
    if (!facts.copy) return {kNoSource, kNoCopy};
    return {kNoSource, kFirstCopy + Append(copies_, *facts.copy)};
  }
  const FileStat& source = *facts.source;
  if (source.size != length || EpochNanoseconds(source.mtime) != time) {
    return {kKeptWhole, Append(whole_, facts)};
  }
  PackedFacts packed{kFirstAttributes + AttributesOf(source), kNoCopy, source.inode};
  if (facts.copy) {
    packed.copy = SameAsSource(*facts.copy, source) ? kSameAsSource
                                                    : kFirstCopy + Append(copies_, *facts.copy);
  }
  return packed;
}

std::optional<ScanFacts> FactsStore::Unpack(const PackedFacts& packed, int64_t length,
                                            int64_t time) const {
  if (packed.source == kNoFacts) return std::nullopt;
  if (packed.source == kKeptWhole) return whole_[packed.copy];
  ScanFacts facts;
  if (packed.source != kNoSource) {
    const Attributes& a = attributes_[packed.source - kFirstAttributes];
    facts.source = FileStat{a.kind,   length,       TimespecOfNanoseconds(time),
                            a.mode,   a.owner,      a.group,
                            a.device, packed.inode, a.links};
  }
  if (packed.copy == kSameAsSource) {
    facts.copy = facts.source;
    facts.copy->device = 0;
    facts.copy->inode = 0;
  } else if (packed.copy >= kFirstCopy) {
    facts.copy = copies_[packed.copy - kFirstCopy];
  }
  return facts;
}

void FactsStore::Clear() {
  attributes_.clear();
  attribute_index_.clear();
  copies_.clear();
  whole_.clear();
}

}  // namespace korvisto
