#include "core/scan/scan_facts.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace korvisto {
namespace {

constexpr int64_t kNanoseconds = 1'000'000'000;

// `time` in nanoseconds since 1970; nullopt when that does not fit 64 bits (before 1677 or after
// 2262) or the time is not in the normal form.
std::optional<int64_t> Nanoseconds(const timespec& time) {
  int64_t result = 0;
  if (time.tv_nsec < 0 || time.tv_nsec >= kNanoseconds ||
      __builtin_mul_overflow(static_cast<int64_t>(time.tv_sec), kNanoseconds, &result) ||
      __builtin_add_overflow(result, static_cast<int64_t>(time.tv_nsec), &result)) {
    return std::nullopt;
  }
  return result;
}

timespec TimeOf(int64_t nanoseconds) {
  int64_t seconds = nanoseconds / kNanoseconds;
  int64_t rest = nanoseconds % kNanoseconds;
  if (rest < 0) {
    rest += kNanoseconds;
    --seconds;
  }
  return {static_cast<time_t>(seconds), static_cast<long>(rest)};
}

bool SameStat(const FileStat& a, const FileStat& b) {
  return a.kind == b.kind && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.mode == b.mode && a.owner == b.owner &&
         a.group == b.group;
}

}  // namespace

size_t FactsStore::AttributesHash::operator()(const Attributes& a) const {
  const uint64_t ids = (uint64_t{a.owner} << 32) | a.group;
  return std::hash<uint64_t>()(ids) ^ (size_t{a.mode} * 31 + static_cast<size_t>(a.kind));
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
  const Attributes attributes{stat.kind, stat.mode, stat.owner, stat.group};
  const auto found = attribute_index_.find(attributes);
  if (found != attribute_index_.end()) return found->second;
  const uint32_t index = Append(attributes_, attributes);
  attribute_index_.emplace(attributes, index);
  return index;
}

FactsStore::PackedFacts FactsStore::Pack(const ScanFacts& facts, int64_t length) {
  if (!facts.source) {
    if (!facts.copy) return {kNoSource, kNoCopy, 0};
    return {kNoSource, kFirstCopy + Append(copies_, *facts.copy), 0};
  }
  const FileStat& source = *facts.source;
  const std::optional<int64_t> mtime = Nanoseconds(source.mtime);
  if (source.size != length || !mtime) return {kKeptWhole, Append(whole_, facts), 0};
  PackedFacts packed{kFirstAttributes + AttributesOf(source), kNoCopy, *mtime};
  if (facts.copy) {
    packed.copy =
        SameStat(*facts.copy, source) ? kSameAsSource : kFirstCopy + Append(copies_, *facts.copy);
  }
  return packed;
}

std::optional<ScanFacts> FactsStore::Unpack(const PackedFacts& packed, int64_t length) const {
  if (packed.source == kNoFacts) return std::nullopt;
  if (packed.source == kKeptWhole) return whole_[packed.copy];
  ScanFacts facts;
  if (packed.source != kNoSource) {
    const Attributes& a = attributes_[packed.source - kFirstAttributes];
    facts.source = FileStat{a.kind, length, TimeOf(packed.mtime), a.mode, a.owner, a.group};
  }
  if (packed.copy == kSameAsSource) {
    facts.copy = facts.source;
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
