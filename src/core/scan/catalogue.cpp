#include "core/scan/catalogue.h"

#include <stdexcept>

#include "core/platform/clock.h"

namespace korvisto {

void Catalogue::Grow() { blocks_.push_back(std::make_unique<Entry[]>(kGrowth)); }

void Catalogue::clear() {
  blocks_.clear();
  facts_.Clear();
  folders_.clear();
  texts_.Clear();
  names_.Clear();
}

Catalogue::FolderIndex Catalogue::AddFolder(std::string_view read_folder,
                                            std::string_view write_folder) {
  if (folders_.size() == kNoFolder) throw std::length_error("too many folders in the catalogue");
  // The place of a source folder in the backup most often ends in the folder's own path, and a
  // restore's place in a folder of the backup: such a pair keeps one text.
  if (write_folder.ends_with(read_folder)) {
    const std::string_view write = texts_.Store(write_folder);
    folders_.push_back({write.substr(write.size() - read_folder.size()), write});
  } else if (read_folder.ends_with(write_folder)) {
    const std::string_view read = texts_.Store(read_folder);
    folders_.push_back({read, read.substr(read.size() - write_folder.size())});
  } else {
    folders_.push_back({texts_.Store(read_folder), texts_.Store(write_folder)});
  }
  return static_cast<FolderIndex>(folders_.size() - 1);
}

void Catalogue::Set(size_t index, FolderIndex folder, std::string_view name, const timespec& time,
                    int64_t length, EntryKind kind) {
  const int64_t nanoseconds = EpochNanoseconds(time).value_or(
      time.tv_sec < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max());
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
  if (entry.folder == kNoFolder) return rec;
  rec.Filedate = TimespecToDateTime(TimespecOfNanoseconds(entry.time));
  const FolderPair& pair = folders_[entry.folder];
  const std::string_view name = names_.Get(entry.name);
  rec.FileName.reserve(pair.read.size() + name.size());
  rec.FileName.append(pair.read).append(name);
  rec.Destname.reserve(pair.write.size() + name.size());
  rec.Destname.append(pair.write).append(name);
  return rec;
}

size_t Catalogue::RemoveIf(size_t count, const std::function<bool(const Dateirec& entry)>& drop) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (drop((*this)[i])) continue;
    if (kept != i) At(kept) = At(i);
    ++kept;
  }
  return kept;
}

}  // namespace korvisto
