/*
 * Stores scanned files compactly and rebuilds their full paths on demand. AddFolder gives the
 * index that Set takes, Grow makes the room that Set fills, and operator[] joins beginning, shared
 * end and name into a Dateirec again. Entries hold only indices and handles into shared tables, so
 * these are valid until clear(). Set comes before SetFacts, because the facts are packed against
 * the entry's length and time.
 */
#include "core/scan/catalogue.h"

#include <stdexcept>

#include "core/platform/clock.h"

namespace korvisto {

// make_unique initializes the block, so new entries carry kNoFolder, the mark by which operator[]
// knows an unfilled one.
void Catalogue::Grow() { blocks_.push_back(std::make_unique<Entry[]>(kGrowth)); }

// folders_ and prefixes_ hold views into texts_, so they must be emptied together with it.
void Catalogue::clear() {
  blocks_.clear();
  facts_.Clear();
  folders_.clear();
  prefixes_.clear();
  prefix_index_.Clear();
  texts_.Clear();
  names_.Clear();
}

uint32_t Catalogue::Prefix(std::string_view text) {
  const size_t hash = std::hash<std::string_view>()(text);
  if (const std::optional<uint32_t> found =
          prefix_index_.Find(hash, [&](uint32_t prefix) { return prefixes_[prefix] == text; })) {
    return *found;
  }
  // The view kept must point at the stored copy, as `text` belongs to the caller and may be gone
  // after the call.
  prefixes_.push_back(texts_.Store(text));
  const auto added = static_cast<uint32_t>(prefixes_.size() - 1);
  prefix_index_.Add(added, hash);
  return added;
}

Catalogue::FolderIndex Catalogue::AddFolder(std::string_view read_folder,
                                            std::string_view write_folder) {
  // Indices must fit the entry's 31 bits and stay below the mark kNoFolder, so the highest one
  // given out is 2147483646.
  if (folders_.size() == kNoFolder) throw std::length_error("too many folders in the catalogue");
  size_t shared = 0;
  // Compares from the end: "/home/a/docs/" and "/mnt/b/docs/" share "/docs/", leaving the
  // beginnings "/home/a" and "/mnt/b". The cut may fall inside a folder name, which does no harm,
  // since the parts are only ever joined again. Equal folders leave two empty beginnings.
  while (shared < read_folder.size() && shared < write_folder.size() &&
         read_folder[read_folder.size() - 1 - shared] ==
             write_folder[write_folder.size() - 1 - shared]) {
    ++shared;
  }
  folders_.push_back({Prefix(read_folder.substr(0, read_folder.size() - shared)),
                      Prefix(write_folder.substr(0, write_folder.size() - shared)),
                      texts_.Store(read_folder.substr(read_folder.size() - shared))});
  return static_cast<FolderIndex>(folders_.size() - 1);
}

std::string Catalogue::ReadFolder(FolderIndex folder) const {
  const FolderPair& pair = folders_[folder];
  return std::string(prefixes_[pair.read_prefix]).append(pair.shared);
}

std::string Catalogue::WriteFolder(FolderIndex folder) const {
  const FolderPair& pair = folders_[folder];
  return std::string(prefixes_[pair.write_prefix]).append(pair.shared);
}

void Catalogue::Set(size_t index, FolderIndex folder, std::string_view name, const timespec& time,
                    int64_t length, EntryKind kind) {
  const int64_t nanoseconds = EpochNanoseconds(time).value_or(
      time.tv_sec < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max());
  // Replaces the whole entry, so facts kept from an earlier filling are dropped.
  At(index) = {names_.Store(name), folder, kind == EntryKind::kLink, {}, length, nanoseconds};
}

void Catalogue::SetFacts(size_t index, const ScanFacts& facts) {
  Entry& entry = At(index);
  entry.facts = facts_.Pack(facts, entry.length, entry.time);
}

std::optional<ScanFacts> Catalogue::Facts(size_t index) const {
  const Entry& entry = At(index);
  return facts_.Unpack(entry.facts, entry.length, entry.time);
}

Dateirec Catalogue::operator[](size_t index) const {
  const Entry& entry = At(index);
  Dateirec rec;
  rec.Filelen = entry.length;
  rec.Link = entry.link != 0;
  // Must return before folders_ is indexed, as kNoFolder is no valid index.
  if (entry.folder == kNoFolder) return rec;
  rec.Filedate = TimespecToDateTime(TimespecOfNanoseconds(entry.time));
  const FolderPair& pair = folders_[entry.folder];
  const std::string_view name = names_.Get(entry.name);
  const std::string_view read = prefixes_[pair.read_prefix];
  const std::string_view write = prefixes_[pair.write_prefix];
  rec.FileName.reserve(read.size() + pair.shared.size() + name.size());
  rec.FileName.append(read).append(pair.shared).append(name);
  rec.Destname.reserve(write.size() + pair.shared.size() + name.size());
  rec.Destname.append(write).append(pair.shared).append(name);
  return rec;
}

size_t Catalogue::RemoveIf(size_t count, const std::function<bool(const Dateirec& entry)>& drop) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (drop((*this)[i])) continue;
    // Copies only the small record, whose handles stay valid. As kept never exceeds i, `drop` sees
    // each entry before it is overwritten: dropping B from A, B, C copies C to place 1 and returns
    // 2.
    if (kept != i) At(kept) = At(i);
    ++kept;
  }
  return kept;
}

}  // namespace korvisto
