// What a backup scan saw of a source file and of the entry at its copy's place: the facts from
// which the backup decides (DecideBackup), gathered while the folders are listed anyway.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <limits>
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

// Keeps the ScanFacts of many catalogue entries in 8 bytes each (PackedFacts) and tables shared
// by all of them, beside the length and time that the entry holds anyway. Most files of a tree
// share their kind, mode, owner, group, device, count of names (links) and the high half of their
// inode number, their facts were gathered with the length and time the walk listed, and their copy
// is missing or looks just like its source: such facts take no room beyond the 8 bytes, which hold
// the low half of the source's inode. A copy that differs is kept whole in a table, with the
// source's inode in the place of its own (which a copy's facts do not hold); other facts are kept
// whole in a table of their own. Every fact comes back exactly as it was packed.
class FactsStore {
 public:
  struct PackedFacts {
    // kNoFacts, kNoSource, kKeptWhole, or kFirstAttributes + the index of the shared attributes
    // times kCopyKinds + the kind of copy
    uint32_t state = 0;
    // The low half of the source's inode; for kKeptWhole the index in whole_, for a copy that
    // differs from its source the index in copies_
    uint32_t value = 0;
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
  static constexpr uint32_t kNoSource = 1;  // and no copy
  static constexpr uint32_t kKeptWhole = 2;
  static constexpr uint32_t kFirstAttributes = 3;
  // The kinds of copy beside a source that the shared attributes and the inode describe.
  static constexpr uint32_t kNoCopy = 0;
  static constexpr uint32_t kSameAsSource = 1;
  static constexpr uint32_t kOtherCopy = 2;  // in copies_
  static constexpr uint32_t kCopyKinds = 3;

  struct Attributes {
    EntryKind kind;
    mode_t mode;
    uid_t owner;
    gid_t group;
    dev_t device;
    nlink_t links;
    uint32_t inode_high;  // the inode number's high 32 bits
    bool operator==(const Attributes&) const = default;
  };
  struct AttributesHash {
    size_t operator()(const Attributes& a) const;
  };

  uint32_t AttributesOf(const FileStat& stat);
  // Appends `value` to `table` and returns its index, which is below `limit`.
  template <typename T>
  static uint32_t Append(std::vector<T>& table, T value,
                         uint32_t limit = std::numeric_limits<uint32_t>::max());

  std::vector<Attributes> attributes_;
  std::unordered_map<Attributes, uint32_t, AttributesHash> attribute_index_;
  // Copies that differ from their source, each with its source's inode in its `inode`.
  std::vector<FileStat> copies_;
  std::vector<ScanFacts> whole_;  // facts that the 8 bytes and copies_ cannot hold
};

}  // namespace korvisto
