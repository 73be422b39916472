#include "core/runs/past_state.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/descriptor.h"
#include "core/platform/entry_times.h"
#include "core/platform/file_copy.h"
#include "core/platform/os.h"
#include "core/platform/target_folder.h"
#include "core/platform/version_folder.h"
#include "core/runs/versions.h"

namespace korvisto {
namespace {

// A tree that holds copies of the state's paths: a run folder or the mirror, in the order of
// their copies.
struct Tree {
  std::string base;   // the run folder or the target folder, without a trailing "/"
  std::string stamp;  // "" for the mirror
  const NameRules* rules = nullptr;
  TDateTime start = 0;            // the run folder's stamp
  std::optional<TDateTime> next;  // the next run folder's stamp
  bool before = false;            // the run folder last started before the moment
};

// A folder of a tree open at one level of the walk, and what it holds.
struct OpenLevel {
  size_t tree;
  ListedFolder listed;
};

// An entry met at one level, in one tree.
struct Met {
  std::string name;  // its source name
  size_t tree;
  EntryKind kind;
  std::string stored;  // its name on disk
  int fd;              // the folder that holds it, open while its level is walked
};

class StateWalk {
 public:
  StateWalk(PastState& state, std::vector<Tree> trees) : state_(state), trees_(std::move(trees)) {}

  // Walks the place: the folder each tree holds there, or the file or link it holds instead.
  void Walk() {
    std::vector<OpenLevel> folders;
    std::vector<Met> met;
    std::vector<std::unique_ptr<TargetFolder>> parents;  // hold the places' folders open
    const std::string& below = state_.places.below_target;
    for (size_t tree = 0; tree < trees_.size(); ++tree) {
      if (below.empty()) {
        OpenBase(tree, folders);
        continue;
      }
      const Tree& t = trees_[tree];
      const std::string base = t.stamp.empty() ? t.base : state_.places.versions;
      parents.push_back(std::make_unique<TargetFolder>(base, LinksBelowBase::kRefuse, *t.rules));
      const Result<TargetFolder::Place> place =
          parents.back()->OpenFolderOf(t.base + below, MissingFolders::kLeave);
      if (!place) {
        NoteUnless(t.base + below, place.failure());
        continue;
      }
      const Result<std::optional<EntryTimes>> look = EntryTimesAt(place->fd, place->name);
      if (!look) {
        Note(t.base + below, look.failure());
      } else if (*look && (*look)->kind == EntryKind::kFolder) {
        Open(place->fd, place->name, Links::kNoFollow, tree, t.base + below, folders);
      } else if (*look) {
        met.push_back({"", tree, (*look)->kind, place->name, place->fd});
      }
    }
    Decide("", met);
    Level("", folders);
  }

 private:
  // A missing place holds nothing; any other failure is noted.
  void NoteUnless(const std::string& path, const Failure& failure) {
    if (!IsSystemError(failure, ENOENT) && !IsSystemError(failure, ENOTDIR)) Note(path, failure);
  }
  void Note(const std::string& path, const Failure& failure) {
    state_.unread.push_back({path, failure});
  }

  // Opens the tree's own folder, when the place is the whole tree.
  void OpenBase(size_t tree, std::vector<OpenLevel>& folders) {
    const Tree& t = trees_[tree];
    // The target folder is the user's path, which may be a link.
    if (t.stamp.empty()) {
      Open(AT_FDCWD, t.base, Links::kFollow, tree, t.base, folders);
      return;
    }
    if (versions_.get() < 0) {
      versions_ = UniqueFd(CurrentOs().OpenAt(AT_FDCWD, state_.places.versions.c_str(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
      if (versions_.get() < 0) {
        Note(state_.places.versions, Failure::System(errno));
        return;
      }
    }
    Open(versions_.get(), t.stamp, Links::kNoFollow, tree, t.base, folders);
  }

  // Opens and lists the folder `name` (as stored) of `parent_fd`, whose path is `path`, a link
  // at `name` followed only with kFollow; a link met instead is noted as on the way.
  void Open(int parent_fd, const std::string& name, Links links, size_t tree,
            const std::string& path, std::vector<OpenLevel>& folders) {
    ListedFolder listed = ListFolder(parent_fd, name, links);
    if (listed.folder.fd() < 0) {
      if (IsSystemError(listed.failure, ELOOP)) {
        Note(path, Failure::Own(Failure::Kind::kLinkOnTheWay));
      } else {
        NoteUnless(path, listed.failure.failure());
      }
      return;
    }
    if (!listed.failure.ok()) Note(path, listed.failure.failure());
    folders.push_back({tree, std::move(listed)});
  }

  // The entries of the folders at `path` (below the place) of each tree: what each name's copies
  // tell, its files first, then each folder below, by name.
  void Level(const std::string& path, std::vector<OpenLevel>& folders) {
    if (folders.empty()) return;
    std::vector<Met> met;
    for (OpenLevel& folder : folders) Take(folder, met);
    std::ranges::sort(met, [](const Met& a, const Met& b) {
      return a.name != b.name ? a.name < b.name : a.tree < b.tree;
    });
    std::vector<Met> copies;
    for (size_t first = 0; first < met.size();) {
      size_t end = first;
      copies.clear();
      for (; end < met.size() && met[end].name == met[first].name; ++end) {
        if (met[end].kind != EntryKind::kFolder) copies.push_back(met[end]);
      }
      Decide(path + "/" + met[first].name, copies);
      first = end;
    }
    for (size_t first = 0; first < met.size();) {
      size_t end = first;
      std::vector<OpenLevel> subs;
      for (; end < met.size() && met[end].name == met[first].name; ++end) {
        if (met[end].kind != EntryKind::kFolder) continue;
        const OpenLevel* parent = FolderOf(folders, met[end].tree);
        Open(parent->listed.folder.fd(), met[end].stored, Links::kNoFollow, met[end].tree,
             trees_[met[end].tree].base + state_.places.below_target + path + "/" + met[end].name,
             subs);
      }
      Level(path + "/" + met[first].name, subs);
      first = end;
    }
  }

  static const OpenLevel* FolderOf(const std::vector<OpenLevel>& folders, size_t tree) {
    for (const OpenLevel& folder : folders) {
      if (folder.tree == tree) return &folder;
    }
    return nullptr;
  }

  // Moves the entries of `folder` that stand for source files, links and folders to `met`.
  void Take(OpenLevel& folder, std::vector<Met>& met) {
    const NameRules& rules = *trees_[folder.tree].rules;
    const int fd = folder.listed.folder.fd();
    for (ListedEntry& entry : folder.listed.entries) {
      if (entry.kind == EntryKind::kOther || IsCopyTempName(entry.name)) continue;
      if (!rules.RefusesSome()) {
        std::string name = entry.name;
        met.push_back({std::move(name), folder.tree, entry.kind, std::move(entry.name), fd});
      } else if (IsStoredName(entry.name, rules)) {
        met.push_back({SourceName(entry.name, rules), folder.tree, entry.kind, entry.name, fd});
      }
    }
    folder.listed.entries.clear();
  }

  // The state of the path `path` (below the place) from `copies`, its copies in the trees' order:
  // the first one taken out after the moment stood then when it was backed up by then.
  void Decide(const std::string& path, const std::vector<Met>& copies) {
    for (const Met& copy : copies) {
      const Tree& tree = trees_[copy.tree];
      const Result<std::optional<EntryTimes>> look = EntryTimesAt(copy.fd, copy.stored);
      if (!look) {
        Note(tree.base + state_.places.below_target + path, look.failure());
        return;
      }
      // Gone since the listing, or no longer a copy: the next one tells.
      if (!*look || ((*look)->kind != EntryKind::kFile && (*look)->kind != EntryKind::kLink)) {
        continue;
      }
      const EntryTimes& times = **look;
      if (tree.before && !TakenOutAfterMoment(tree, times)) continue;
      const PastFile file{.path = path,
                          .stamp = tree.stamp,
                          .kind = times.kind,
                          .size = times.size,
                          .modified = times.modified,
                          .backed_up = BackedUp(tree, times)};
      (file.backed_up <= state_.moment ? state_.files : state_.later).push_back(file);
      return;
    }
  }

  // Whether the version `times` of the run folder `tree` was taken out of the mirror after the
  // moment.
  bool TakenOutAfterMoment(const Tree& tree, const EntryTimes& times) const {
    const TDateTime changed = TimespecToDateTime(times.changed);
    if (changed >= tree.start && (!tree.next || changed < *tree.next)) {
      return changed > state_.moment;
    }
    return tree.start >= state_.moment;
  }

  static TDateTime BackedUp(const Tree& tree, const EntryTimes& times) {
    if (times.born) {
      const TDateTime born = TimespecToDateTime(*times.born);
      if (tree.stamp.empty() || born < tree.start) return born;
    }
    return TimespecToDateTime(times.modified);
  }

  PastState& state_;
  std::vector<Tree> trees_;
  UniqueFd versions_;  // the versions folder, once a run folder is opened as a whole
};

// The path `path` without a trailing "/" (but "/" itself).
std::string WithoutTrailingDelimiter(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

}  // namespace

std::string PastState::Mirror(const PastFile& file) const {
  return WithoutTrailingDelimiter(places.target) + places.below_target + file.path;
}

std::string PastState::Content(const PastFile& file) const {
  if (file.stamp.empty()) return Mirror(file);
  return IncludeTrailingPathDelimiter(places.versions) + file.stamp + places.below_target +
         file.path;
}

std::string PastState::StoredContent(const PastFile& file) const {
  const std::string content = Content(file);
  std::string scratch;
  return (file.stamp.empty() ? mirror_names : version_names).StoredPath(content, scratch);
}

PastState StateAt(const VersionPlaces& places, TDateTime moment) {
  PastState state;
  state.places = places;
  state.moment = moment;
  const Result<std::vector<RunFolder>> listed = ListRunFolders(places.versions);
  if (!listed) {
    state.unread.push_back({places.versions, listed.failure()});
    return state;
  }
  const std::vector<RunFolder>& runs = *listed;
  if (runs.empty()) return state;
  state.oldest = runs.front().start;
  if (moment < state.oldest) {
    state.outcome = StateOutcome::kBeforeOldest;
    return state;
  }
  state.outcome = StateOutcome::kTold;
  const std::string target = WithoutTrailingDelimiter(places.target);
  state.mirror_names = StoredTree(IncludeTrailingPathDelimiter(target), FolderNameRules(target));
  state.version_names =
      StoredTree(IncludeTrailingPathDelimiter(places.versions), FolderNameRules(places.versions));
  const auto first = std::ranges::lower_bound(runs, moment, {}, &RunFolder::start);
  std::vector<Tree> trees;
  for (auto run = first == runs.begin() ? first : first - 1; run != runs.end(); ++run) {
    trees.push_back({.base = state.version_names.base() + run->name,
                     .stamp = run->name,
                     .rules = &state.version_names.rules(),
                     .start = run->start,
                     .next = run + 1 == runs.end() ? std::nullopt : std::optional((run + 1)->start),
                     .before = run < first});
  }
  trees.push_back({.base = target,
                   .stamp = "",
                   .rules = &state.mirror_names.rules(),
                   .start = 0,
                   .next = std::nullopt,
                   .before = false});
  StateWalk(state, std::move(trees)).Walk();
  return state;
}

std::string StateRefusalText(const PastState& state) {
  switch (state.outcome) {
    case StateOutcome::kTold:
      return "";
    case StateOutcome::kNoHistory: {
      std::string text = "The versions folder " + state.places.versions +
                         " holds no run folder yet, so no earlier state can be told";
      if (!state.unread.empty()) text += " (" + ReasonText(state.unread.front().reason) + ")";
      return text + ".";
    }
    case StateOutcome::kBeforeOldest:
      return MomentText(state.moment) + " lies before the oldest moment that the versions folder " +
             state.places.versions + " can tell, " + MomentText(state.oldest) + ".";
  }
  return "";
}

}  // namespace korvisto
