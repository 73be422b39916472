// What TargetFolder::ApplyFolderModes will do to the folder levels below its base, level by level.
//
// A run of a million files has tens of thousands of folders, each of which gets a plan when the
// run creates it or walked it, all held until the run ends, beside its catalogue. So the levels
// are kept as a tree: each costs its own name and a few numbers, not its whole path, and a level
// is found by a hash of its parent and its name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/index_set.h"
#include "core/base/text_arena.h"

namespace korvisto {

// What ApplyFolderModes does to one level: bring it in line with the folder it mirrors, or give
// it its own mode back. A default-made plan does nothing.
struct FolderPlan {
  struct Mirror {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  std::optional<Mirror> mirror;    // the folder it stands for, when there is one
  std::optional<mode_t> own_mode;  // its permission bits before TargetFolder::MakeWritable
  bool walked = false;             // noted by TargetFolder::NoteWalked
};

class FolderPlans {
 public:
  FolderPlans();

  // The plan of the level made of the first `count` of `names` (the names of the levels below
  // the base, the base itself for 0): a default-made one for a level not asked for before. The
  // reference stays valid until Clear().
  FolderPlan& At(const std::vector<std::string>& names, size_t count);

  // Calls `apply` with the names of each level whose plan has a mirror or an own mode, and that
  // plan: the deeper levels first, as a folder without search permission would keep its
  // subfolders from being reached, and the levels of one folder one after the other.
  void ForEachDeepestFirst(const std::function<void(const std::vector<std::string>& names,
                                                    const FolderPlan& plan)>& apply) const;

  // Forgets every plan.
  void Clear();

 private:
  using LevelIndex = uint32_t;
  static constexpr LevelIndex kBase = 0;
  struct Level {
    LevelIndex parent = kBase;
    uint32_t depth = 0;  // the base's is 0
    TextTable::Handle name = 0;
    FolderPlan plan;
  };

  // The level `name` in the level `parent`, made when it is not there.
  LevelIndex Child(LevelIndex parent, std::string_view name);

  std::deque<Level> levels_;  // the base first; no level moves as more come
  TextTable names_;
  IndexSet children_;  // every level but the base, by its parent and name
};

}  // namespace korvisto
