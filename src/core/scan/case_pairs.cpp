#include "core/scan/case_pairs.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/platform/case_folding.h"

namespace korvisto {
namespace {

// Removes each entry whose flag, from `left_out` on, is set, keeping the order of the others.
template <typename Entry>
void RemoveLeftOut(std::vector<Entry>& entries, std::vector<bool>::const_iterator left_out) {
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i, ++left_out) {
    if (*left_out) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

}  // namespace

void LeaveOutCasePairs(const std::string& path, FolderContents& contents,
                       std::vector<RunEvent>& events) {
  const size_t files = contents.files.size();
  const size_t count = files + contents.folders.size();
  if (count < 2) return;
  // The files first, then the folders.
  const auto name = [&](size_t i) -> const std::string& {
    return i < files ? contents.files[i].name : contents.folders[i - files].name;
  };
  std::vector<std::string> folded(count);
  // For each folded name the least of its names by byte order; views of `folded` and of the
  // names of `contents`, both unchanged until the removal at the end.
  std::unordered_map<std::string_view, std::string_view> kept;
  kept.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    folded[i] = FoldCase(name(i));
    const auto [place, added] = kept.try_emplace(folded[i], name(i));
    if (!added && name(i) < place->second) place->second = name(i);
  }
  if (kept.size() == count) return;
  std::vector<bool> left_out(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view keeper = kept.at(folded[i]);
    if (keeper == name(i)) continue;
    left_out[i] = true;
    events.push_back({.kind = RunEventKind::kNameNotStored,
                      .path = path + name(i),
                      .other = path + std::string(keeper)});
  }
  RemoveLeftOut(contents.files, left_out.cbegin());
  RemoveLeftOut(contents.folders, left_out.cbegin() + static_cast<std::ptrdiff_t>(files));
}

}  // namespace korvisto
