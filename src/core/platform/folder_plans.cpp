/*
 * Keeps the folder levels as a tree in one deque, where each level stores its parent's index and a
 * handle to its own name. At walks down from the base through Child, which finds or adds one level
 * per name, so asking for a deep level also makes those above it. ForEachDeepestFirst sorts the
 * levels with something to do and rebuilds their names by climbing the parents.
 */
#include "core/platform/folder_plans.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace korvisto {

FolderPlans::FolderPlans() { Clear(); }

void FolderPlans::Clear() {
  levels_.clear();
  levels_.emplace_back();
  names_.Clear();
  children_.Clear();
}

FolderPlans::LevelIndex FolderPlans::Child(LevelIndex parent, std::string_view name) {
  // The parent is mixed in so that equal names in different folders spread apart; a collision is
  // settled by comparing parent and name.
  const size_t hash = std::hash<std::string_view>()(name) ^ (size_t{parent} * 0x9e3779b97f4a7c15u);
  if (const std::optional<LevelIndex> found = children_.Find(hash, [&](LevelIndex level) {
        return levels_[level].parent == parent && names_.Get(levels_[level].name) == name;
      })) {
    return *found;
  }
  if (levels_.size() >= std::numeric_limits<LevelIndex>::max() / 2) {
    throw std::length_error("too many folder levels");
  }
  const auto added = static_cast<LevelIndex>(levels_.size());
  levels_.push_back({parent, levels_[parent].depth + 1, names_.Store(name), {}});
  children_.Add(added, hash);
  return added;
}

FolderPlan& FolderPlans::At(const std::vector<std::string>& names, size_t count) {
  LevelIndex level = kBase;
  for (size_t i = 0; i < count; ++i) level = Child(level, names[i]);
  return levels_[level].plan;
}

void FolderPlans::ForEachDeepestFirst(
    const std::function<void(const std::vector<std::string>& names, const FolderPlan& plan)>& apply)
    const {
  std::vector<LevelIndex> order;
  for (LevelIndex level = 0; level < levels_.size(); ++level) {
    const FolderPlan& plan = levels_[level].plan;
    if (plan.mirror || plan.own_mode) order.push_back(level);
  }
  std::ranges::sort(order, [this](LevelIndex a, LevelIndex b) {
    const Level& x = levels_[a];
    const Level& y = levels_[b];
    if (x.depth != y.depth) return x.depth > y.depth;
    // Levels of one parent share its index and so stand together: a/x and a/y are not split by
    // b/z.
    return x.parent != y.parent ? x.parent < y.parent : a < b;
  });
  std::vector<std::string> names;
  for (const LevelIndex level : order) {
    names.resize(levels_[level].depth);
    // Climbing meets the deepest name first, so the slots fill from the back; the base gives an
    // empty list.
    for (LevelIndex at = level; at != kBase; at = levels_[at].parent) {
      names[levels_[at].depth - 1] = names_.Get(levels_[at].name);
    }
    apply(names, levels_[level].plan);
  }
}

}  // namespace korvisto
