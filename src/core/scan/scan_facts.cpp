#include "core/scan/scan_facts.h"

namespace korvisto {

PackedFacts::PackedFacts(const ScanFacts& facts) : present_(Present::kFacts) {
  Pack(facts.source, source_kind_, source_size_, source_mtime_, source_mode_, source_owner_,
       source_group_);
  Pack(facts.copy, copy_kind_, copy_size_, copy_mtime_, copy_mode_, copy_owner_, copy_group_);
}

std::optional<ScanFacts> PackedFacts::Unpack() const {
  if (present_ == Present::kNone) return std::nullopt;
  return ScanFacts{
      Unpack(source_kind_, source_size_, source_mtime_, source_mode_, source_owner_, source_group_),
      Unpack(copy_kind_, copy_size_, copy_mtime_, copy_mode_, copy_owner_, copy_group_)};
}

void PackedFacts::Pack(const std::optional<FileStat>& stat, uint8_t& kind, int64_t& size,
                       Times& mtime, uint16_t& mode, uint32_t& owner, uint32_t& group) {
  if (!stat) return;
  kind = static_cast<uint8_t>(1 + static_cast<int>(stat->kind));
  size = stat->size;
  mtime = {stat->mtime.tv_sec, static_cast<uint32_t>(stat->mtime.tv_nsec)};
  mode = static_cast<uint16_t>(stat->mode);
  owner = stat->owner;
  group = stat->group;
}

std::optional<FileStat> PackedFacts::Unpack(uint8_t kind, int64_t size, const Times& mtime,
                                            uint16_t mode, uint32_t owner, uint32_t group) {
  if (kind == 0) return std::nullopt;
  return FileStat{static_cast<EntryKind>(kind - 1),
                  size,
                  {static_cast<time_t>(mtime.seconds), static_cast<long>(mtime.nanoseconds)},
                  mode,
                  owner,
                  group};
}

}  // namespace korvisto
