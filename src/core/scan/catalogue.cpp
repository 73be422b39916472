#include "core/scan/catalogue.h"

#include <stdexcept>

namespace korvisto {

void Catalogue::Grow() {
  blocks_.push_back(std::make_unique<Entry[]>(kGrowth));
  if (!facts_.empty()) facts_.push_back(std::make_unique<PackedFacts[]>(kGrowth));
}

void Catalogue::clear() {
  blocks_.clear();
  facts_.clear();
  folders_.clear();
  texts_.Clear();
}

Catalogue::FolderIndex Catalogue::AddFolder(std::string_view read_folder,
                                            std::string_view write_folder) {
  if (folders_.size() == kNoFolder) throw std::length_error("too many folders in the catalogue");
  folders_.push_back({texts_.Store(read_folder), texts_.Store(write_folder)});
  return static_cast<FolderIndex>(folders_.size() - 1);
}

void Catalogue::Set(size_t index, FolderIndex folder, std::string_view name, TDateTime date,
                    int64_t length) {
  if (name.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("file name too long for the catalogue");
  }
  const std::string_view stored = texts_.Store(name);
  At(index) = {stored.data(), static_cast<uint32_t>(stored.size()), folder, date, length};
  if (!facts_.empty()) facts_[index / kGrowth][index % kGrowth] = PackedFacts();
}

void Catalogue::SetFacts(size_t index, const ScanFacts& facts) {
  while (facts_.size() < blocks_.size()) facts_.push_back(std::make_unique<PackedFacts[]>(kGrowth));
  facts_[index / kGrowth][index % kGrowth] = PackedFacts(facts);
}

std::optional<ScanFacts> Catalogue::Facts(size_t index) const {
  if (facts_.empty()) return std::nullopt;
  return facts_[index / kGrowth][index % kGrowth].Unpack();
}

Dateirec Catalogue::operator[](size_t index) const {
  const Entry& entry = At(index);
  Dateirec rec;
  rec.Filedate = entry.date;
  rec.Filelen = entry.length;
  if (entry.folder == kNoFolder) return rec;
  const FolderPair& pair = folders_[entry.folder];
  const std::string_view name(entry.name, entry.name_length);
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
    if (kept != i) {
      At(kept) = At(i);
      if (!facts_.empty())
        facts_[kept / kGrowth][kept % kGrowth] = facts_[i / kGrowth][i % kGrowth];
    }
    ++kept;
  }
  return kept;
}

}  // namespace korvisto
