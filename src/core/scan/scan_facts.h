// What a backup scan saw of a source file and of the entry at its copy's place: the facts from
// which the backup decides (DecideBackup), gathered while the folders are listed anyway.
#pragma once

#include <cstdint>
#include <optional>

#include "core/platform/file_system.h"

namespace korvisto {

struct ScanFacts {
  std::optional<FileStat> source;  // links followed; nullopt when it could not be looked at
  std::optional<FileStat> copy;    // the entry itself (a link is not followed); nullopt: none
};

// ScanFacts in 64 bytes, as the catalogue keeps them beside its entries. A default-made one
// holds no facts.
class PackedFacts {
 public:
  PackedFacts() = default;
  explicit PackedFacts(const ScanFacts& facts);

  // The facts as they were packed; nullopt when none were.
  std::optional<ScanFacts> Unpack() const;

 private:
  struct Times {
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
  };
  enum class Present : uint8_t { kNone, kFacts };

  static void Pack(const std::optional<FileStat>& stat, uint8_t& kind, int64_t& size, Times& mtime,
                   uint16_t& mode, uint32_t& owner, uint32_t& group);
  static std::optional<FileStat> Unpack(uint8_t kind, int64_t size, const Times& mtime,
                                        uint16_t mode, uint32_t owner, uint32_t group);

  int64_t source_size_ = 0;
  int64_t copy_size_ = 0;
  Times source_mtime_;
  Times copy_mtime_;
  uint32_t source_owner_ = 0;
  uint32_t source_group_ = 0;
  uint32_t copy_owner_ = 0;
  uint32_t copy_group_ = 0;
  uint16_t source_mode_ = 0;
  uint16_t copy_mode_ = 0;
  uint8_t source_kind_ = 0;  // 0: nullopt, else 1 + EntryKind
  uint8_t copy_kind_ = 0;
  Present present_ = Present::kNone;
};

}  // namespace korvisto
