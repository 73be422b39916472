// The catalogue: the files that a command works on, in the order its scan found them.
//
// A scan finds the files of one folder together, and every file of a folder goes to the same
// folder of the backup (or back from it). So the paths are kept as a table of folder pairs (the
// folder that a run reads from, the folder it writes to or compares against) and, per entry, the
// file's name, its folder pair, whether it is a symbolic link, its length and time, and what its
// scan saw (FactsStore): 32 bytes and the name's bytes per file, where two full paths cost several
// times that. All texts lie in large blocks (text_arena.h). The runs see each entry as a Dateirec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/index_set.h"
#include "core/base/text_arena.h"
#include "core/scan/scan_facts.h"

namespace korvisto {

// One catalogue entry. In a backup catalogue FileName is the source file and Destname its place
// in the backup; a restore catalogue holds them the other way round.
struct Dateirec {
  std::string FileName;    // the file that the run reads
  std::string Destname;    // the file that the run writes or compares against
  TDateTime Filedate = 0;  // last-write time of FileName at scan time
  int64_t Filelen = 0;     // length of FileName at scan time
  // FileName is a symbolic link that the run keeps as one: the run reads its text anew (the
  // length is the text's) and makes, or compares against, a link of that text at Destname.
  bool Link = false;
};

class Catalogue {
 public:
  using FolderIndex = uint32_t;

  // The length grows by this many entries at a time, each step one block of its own: entries
  // never move, so growing never copies the entries already there.
  static constexpr size_t kGrowth = 1000;

  Catalogue() = default;
  Catalogue(Catalogue&&) = default;
  Catalogue& operator=(Catalogue&&) = default;
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // The length: the number of entries that can be filled without growing, a multiple of kGrowth.
  size_t size() const { return blocks_.size() * kGrowth; }
  bool empty() const { return blocks_.empty(); }

  // Adds kGrowth unfilled entries to the length.
  void Grow();

  // Length 0; forgets every folder pair and name.
  void clear();

  // Adds the folder pair (`read_folder`, `write_folder`), copying both texts, and returns its
  // index. The entries of the pair append their names to these texts as they stand, so folders
  // are given with their trailing delimiter.
  FolderIndex AddFolder(std::string_view read_folder, std::string_view write_folder);

  // The read folder of the pair `folder` (an index that AddFolder returned).
  std::string ReadFolder(FolderIndex folder) const;
  // The write folder of the pair `folder`.
  std::string WriteFolder(FolderIndex folder) const;
  // How many folder pairs were added since the last clear(): their indices are 0 to this - 1.
  FolderIndex FolderCount() const { return static_cast<FolderIndex>(folders_.size()); }

  // Fills entry `index` (below size()): the file `name` in the folder pair `folder`, with its
  // last-write time and length as the scan found them, and its kind: kLink for a symbolic link
  // kept as one (Dateirec::Link), else kFile. A time before 1677 or after 2262 is kept as the
  // nearest moment within those years (EpochNanoseconds); facts given with it are kept exactly.
  void Set(size_t index, FolderIndex folder, std::string_view name, const timespec& time,
           int64_t length, EntryKind kind = EntryKind::kFile);

  // Keeps with entry `index` (filled, below size()) what its scan saw of the file and its copy.
  void SetFacts(size_t index, const ScanFacts& facts);

  // What SetFacts kept for entry `index` since it was last filled; nullopt when nothing was.
  std::optional<ScanFacts> Facts(size_t index) const;

  // The length of entry `index` (below size()) as the scan found it: Dateirec::Filelen.
  int64_t Length(size_t index) const { return At(index).length; }

  // Entry `index` (below size()) as the runs see it: FileName is the pair's read folder followed
  // by the name, Destname its write folder followed by the name, Filedate the time in local time
  // (TimespecToDateTime). An entry never filled gives empty paths and zeros.
  Dateirec operator[](size_t index) const;

  // Keeps those of the first `count` entries (at most size()) for which `drop` returns false, in
  // their order, as entries 0 to the returned number - 1. The entries from that number on keep
  // what they held; they are no longer in use.
  size_t RemoveIf(size_t count, const std::function<bool(const Dateirec& entry)>& drop);

 private:
  // The folder index leaves its top bit to the entry's kind.
  static constexpr FolderIndex kNoFolder = std::numeric_limits<FolderIndex>::max() >> 1;

  struct Entry {
    TextTable::Handle name = 0;  // in names_
    FolderIndex folder : 31 = kNoFolder;
    FolderIndex link : 1 = 0;  // Dateirec::Link
    FactsStore::PackedFacts facts;
    int64_t length = 0;
    int64_t time = 0;  // nanoseconds since 1970
  };
  static_assert(sizeof(Entry) == 32, "the size given at the top of this file");
  // The two folders of a pair differ in their beginnings: the folders of a backup's source and
  // its place below the target folder, of a restore's backup and the place it restores to. So a
  // pair keeps the end that both folders share and, for each folder, the beginning before it,
  // one of the few such beginnings of the catalogue (prefixes_).
  struct FolderPair {
    uint32_t read_prefix = 0;   // in prefixes_
    uint32_t write_prefix = 0;  // in prefixes_
    std::string_view shared;    // in texts_
  };
  // The beginning `text` as an index in prefixes_, added when it is not there.
  uint32_t Prefix(std::string_view text);

  Entry& At(size_t index) { return blocks_[index / kGrowth][index % kGrowth]; }
  const Entry& At(size_t index) const { return blocks_[index / kGrowth][index % kGrowth]; }

  std::vector<std::unique_ptr<Entry[]>> blocks_;  // kGrowth entries each
  FactsStore facts_;
  std::deque<FolderPair> folders_;  // which grows without moving, and so without a second copy
  std::deque<std::string_view> prefixes_;  // in texts_
  IndexSet prefix_index_;                  // prefixes_ by their text
  TextArena texts_;                        // the folders
  TextTable names_;
};

}  // namespace korvisto
