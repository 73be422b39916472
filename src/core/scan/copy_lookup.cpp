/*
 * Looks up copies relative to one descriptor: EnterFolder sets it for a walked folder, and Look
 * answers for whichever folder was entered last, while LookAhead builds full stored paths and
 * leaves that descriptor alone.
 */
#include "core/scan/copy_lookup.h"

#include <utility>

#include "core/base/stored_names.h"

namespace korvisto {

CopyLookup::CopyLookup(std::string base, Place place, NameRules names)
    : names_(std::move(names)),
      stored_(base, names_),
      folders_(std::move(base), LinksBelowBase::kRefuse, names_),
      place_(std::move(place)) {}

void CopyLookup::EnterFolder(const std::string& folder) {
  const Result<int> opened = folders_.OpenFolder(place_(folder));
  // With -1, Look answers nullopt for each file of this folder instead of looking in the folder
  // entered before.
  fd_ = opened ? *opened : -1;
}

std::optional<FileStat> CopyLookup::Look(const std::string& name) const {
  if (fd_ < 0) return std::nullopt;
  std::optional<FileStat> copy = NeedsStoredName(name, names_)
                                     ? StatAt(fd_, StoredName(name, names_), Links::kNoFollow)
                                     : StatAt(fd_, name, Links::kNoFollow);
  // Only a source's identity is kept with the scan's facts.
  if (copy) copy->device = copy->inode = 0;
  return copy;
}

void CopyLookup::LookAhead(StatAhead& ahead, const std::string& folder,
                           std::vector<std::string> names) const {
  for (std::string& name : names) {
    // Names are mapped here because StatAhead gets them as they are to be looked up.
    if (NeedsStoredName(name, names_)) name = StoredName(name, names_);
  }
  std::string scratch;
  ahead.Entries(stored_.StoredPath(place_(folder), scratch), std::move(names));
}

}  // namespace korvisto
