// What a backup scan saw of a source file and of the entry at its copy's place: the facts from
// which the backup decides (DecideBackup), gathered while the folders are listed anyway.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/platform/file_system.h"

namespace korvisto {

struct ScanFacts {
  // Links followed, with the file's device and inode; nullopt when it could not be looked at.
  std::optional<FileStat> source;
  // The entry itself (a link is not followed), without device and inode (0); nullopt: none.
  std::optional<FileStat> copy;
};

// Keeps the ScanFacts of many catalogue entries in 16 bytes each (PackedFacts) and tables shared
// by all of them, beside the length and time that the entry holds anyway. Most files of a tree
// share their kind, mode, owner, group, device and count of names (links), their facts were
// gathered with the length and time the walk listed, and a copy that is up to date looks just like
// its source: such facts take no room beyond the 16 bytes, which hold the source's inode. The
// others are kept whole in the tables. Every fact comes back exactly as it was packed.
class FactsStore {
 public:
  struct PackedFacts {
    uint32_t source = 0;  // kNoFacts, kNoSource, kKeptWhole or kFirstAttributes + attributes
    uint32_t copy = 0;    // kNoCopy, kSameAsSource or kFirstCopy + index in copies_; see above
    uint64_t inode = 0;   // the source's
  };

  // The facts of an entry whose source, as the scan listed it, was `length` bytes long and last
  // written `time` nanoseconds after 1970 (EpochNanoseconds).
  PackedFacts Pack(const ScanFacts& facts, int64_t length, int64_t time);

  // The facts that Pack made `packed` of, for the same `length` and `time`; nullopt for a
  // default-made one.
  std::optional<ScanFacts> Unpack(const PackedFacts& packed, int64_t length, int64_t time) const;

  // Forgets every fact packed; what Pack gave before is no longer valid.
  void Clear();

 private:
  static constexpr uint32_t kNoFacts = 0;
  static constexpr uint32_t kNoSource = 1;
  static constexpr uint32_t kKeptWhole = 2;  // copy: index in whole_
  static constexpr uint32_t kFirstAttributes = 3;
  static constexpr uint32_t kNoCopy = 0;
  static constexpr uint32_t kSameAsSource = 1;
  static constexpr uint32_t kFirstCopy = 2;

  struct Attributes {
    EntryKind kind;
    mode_t mode;
    uid_t owner;
    gid_t group;
    dev_t device;
    nlink_t links;
    bool operator==(const Attributes&) const = default;
  };
  struct AttributesHash {
    size_t operator()(const Attributes& a) const;
  };

  uint32_t AttributesOf(const FileStat& stat);
  template <typename T>
  static uint32_t Append(std::vector<T>& table, T value);

  std::vector<Attributes> attributes_;
  std::unordered_map<Attributes, uint32_t, AttributesHash> attribute_index_;
  std::vector<FileStat> copies_;  // copies that differ from their source
  std::vector<ScanFacts> whole_;  // facts that the 16 bytes cannot hold
};

}  // namespace korvisto
