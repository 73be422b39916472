/*
 * Walks a tree depth first without recursion, one listed folder per call of Next. Next takes the
 * next subfolder from the top frame of stack_, lets the link rules decide whether it is walked,
 * and calls Enter, which lists it, fills the step and pushes a frame for its own subfolders.
 * Folders that are skipped or fail leave only events, which gather in the same step until a folder
 * can be handed on. With links followed, visited_ holds the identities already met, shared by the
 * whole walk.
 */
#include "core/scan/folder_walk.h"

#include <fcntl.h>

#include <cerrno>

#include "core/base/path_utils.h"
#include "core/base/wildcard.h"
#include "core/scan/case_pairs.h"

namespace korvisto {
namespace {

// `path` without its trailing delimiter, as reports name a folder; "/" stays.
std::string FolderName(const std::string& path) {
  return path.size() > 1 && path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}

}  // namespace

void WalkStep::Clear() {
  events.clear();
  path.clear();
  files.clear();
}

FolderWalk::FolderWalk(const std::string& folder, const std::string& mask, const WalkRules& rules,
                       std::function<void()> before_listing)
    : start_(folder),
      start_normal_(FolderName(LexicallyNormal(folder))),
      mask_(mask),
      rules_(rules),
      before_listing_(std::move(before_listing)) {
  if (!rules.passed_over.empty()) target_ = FolderIdentity(rules.passed_over);
}

bool FolderWalk::Next(WalkStep& step) {
  step.Clear();
  if (!started_) {
    // Set before Enter, so that a start that cannot be listed is not tried again: the stack stays
    // empty and its event goes out below.
    started_ = true;
    std::string scratch;
    const std::string& stored = maps_names() ? rules_.stored->StoredPath(start_, scratch) : start_;
    if (Enter(step, AT_FDCWD, stored, start_, maps_names() ? stored : std::string(), std::nullopt,
              RealPath(stored).value_or(""))) {
      return true;
    }
  }
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.next == top.folders.size()) {
      stack_.pop_back();
      continue;
    }
    // The position moves on before any check can skip the subfolder, so that a `continue` never
    // meets the same one again.
    const FolderContents::Folder& sub = top.folders[top.next++];
    std::string path = top.path + sub.name;
    std::string stored;
    if (maps_names()) {
      std::string source_name = sub.name;
      if (!ToSourceName(step, top.path, source_name)) continue;
      path = top.path + source_name;
      stored = top.stored + sub.name;
    }
    std::string real;
    // FollowedLink has to come before FirstVisit. In the other order, a link to a folder inside
    // the walk would mark that folder as visited, and it would then be left out at its own path as
    // well.
    if (rules_.links == Links::kFollow) {
      const FolderId id{sub.device, sub.inode};
      if (sub.link) {
        std::optional<std::string> followed = FollowedLink(step, id, path);
        if (!followed) continue;
        real = std::move(*followed);
      }
      if (!FirstVisit(step, id, path)) continue;
    }
    const int parent_fd = top.folder.fd();
    // With the parent held open, the subfolder "x" of "a/" is opened as "x", in its listed
    // spelling; without it, as "a/x", or as the stored form of that path where names are mapped.
    const std::string name = parent_fd >= 0 ? sub.name : stored.empty() ? path : stored;
    const FolderId listed{sub.device, sub.inode};
    // Added only after `name` was copied: a frame's stored path ends in "/", as its subfolders'
    // names are appended to it directly.
    if (!stored.empty()) stored += '/';
    // Enter() grows the stack, which `top` and `sub` point into.
    if (Enter(step, parent_fd >= 0 ? parent_fd : AT_FDCWD, name, std::move(path) + "/",
              std::move(stored), listed, std::move(real))) {
      return true;
    }
  }
  // Events met after the last folder go out in a step without a path; the call after that finds
  // the stack empty and returns false.
  return !step.events.empty();
}

void FolderWalk::Report(WalkStep& step, RunEventKind kind, const std::string& path,
                        std::optional<Failure> reason, std::string other) {
  step.events.push_back({.kind = kind,
                         .path = FolderName(path),
                         .other = std::move(other),
                         .reason = std::move(reason)});
}

// An empty result still means that the link is followed, its real path being unknown; for the
// target it leaves the report to FirstVisit.
std::optional<std::string> FolderWalk::FollowedLink(WalkStep& step, const FolderId& id,
                                                    const std::string& path) {
  // The target is passed over as the target, however it is reached.
  if (target_ && id == *target_) return std::string();
  std::string real = RealPath(path).value_or("");
  if (real.empty()) return real;
  // The frames are the folders on the way to this link. If "/s/l" was followed to "/t", a link
  // below it to "/t/u" is passed over, as that folder is walked as "/s/l/u".
  for (const Frame& frame : stack_) {
    if (InsideFolder(real, frame.real)) {
      Report(step, RunEventKind::kLinkToOwnFolder, path, std::nullopt, real);
      return std::nullopt;
    }
  }
  return real;
}

// Whether the folder `id`, met at `path`, is to be walked: not met before, and not the target
// (which is reported the first time only).
bool FolderWalk::FirstVisit(WalkStep& step, const FolderId& id, const std::string& path) {
  if (!visited_.insert(id).second) return false;
  if (target_ && id == *target_) {
    Report(step, RunEventKind::kTargetPassedOver, path);
    return false;
  }
  return true;
}

// Rewrites `name` in place, so a caller that still needs the stored spelling passes a copy, as
// Next does.
bool FolderWalk::ToSourceName(WalkStep& step, const std::string& folder, std::string& name) {
  if (!maps_names()) return true;
  const NameRules& rules = rules_.stored->rules();
  if (!IsStoredName(name, rules)) {
    Report(step, RunEventKind::kUnreadableName, folder + name);
    return false;
  }
  name = SourceName(name, rules);
  return true;
}

bool FolderWalk::KeepsAsLink(const std::string& folder, std::string_view name,
                             const std::string& text,
                             const std::optional<FileStat>& followed) const {
  if (!MatchesMask(name, mask_)) return false;
  if (!followed) return true;
  // The target is passed over as the target, however it is reached.
  if (target_ && FolderId{followed->device, followed->inode} == *target_) return false;
  // In the folder "/s/a/", the text "../b/f" gives "/s/b/f", which lies inside a start "/s";
  // "../../f" gives "/f", which does not.
  const std::string place =
      FolderName(LexicallyNormal(text.starts_with('/') ? text : folder + text));
  if (!InsideFolder(place, start_normal_)) return false;
  if (followed->kind == EntryKind::kFile && !MatchesMask(ExtractFileName(place), mask_)) {
    return false;
  }
  // Folding the text can miss what the system does: in "x/../f", where x is a link, the system
  // goes to the parent of x's target. Comparing device and inode tells whether both ways reach the
  // same entry.
  const std::optional<FileStat> there = StatEntry(place, Links::kFollow);
  return there && there->device == followed->device && there->inode == followed->inode;
}

void FolderWalk::AddLinks(WalkStep& step, const std::string& path,
                          std::vector<FolderContents::File>& links) {
  for (FolderContents::File& link : links) {
    if (!ToSourceName(step, path, link.name)) continue;
    SearchRec& rec =
        step.files.emplace_back(SearchRec{std::move(link.name), link.stat.size, link.stat.mtime});
    rec.Kind = EntryKind::kLink;
    // LookAtCopies writes through Facts for every file of a step when copies are looked at, so
    // links need it too.
    if (rules_.copies) rec.Facts = ScanFacts{.source = link.stat, .copy = std::nullopt};
  }
}

// Whatever can refuse the folder comes before the step's files and path are filled and the frame
// is pushed. A false therefore leaves nothing but events behind, and Next can go on with the same
// step.
bool FolderWalk::Enter(WalkStep& step, int parent_fd, const std::string& name, std::string path,
                       std::string stored, std::optional<FolderId> listed, std::string real) {
  if (before_listing_) before_listing_();
  KeepLink keep_link;
  if (rules_.links == Links::kFollow && rules_.keep_links) {
    keep_link = [&](std::string_view link, const std::string& text,
                    const std::optional<FileStat>& followed) {
      return KeepsAsLink(path, link, text, followed);
    };
  }
  FolderContents contents = ReadFolder(
      parent_fd, name, [this](std::string_view file) { return MatchesMask(file, mask_); },
      rules_.links, keep_link);
  if (IsSystemError(contents.failure, ENOENT)) {
    // Below the start, a folder removed since its parent was listed: nothing to walk.
    if (!listed) Report(step, RunEventKind::kFolderNotFound, path);
    return false;
  }
  if (!contents.failure.ok()) {
    Report(step, RunEventKind::kFolderUnreadable, path, contents.failure.failure());
    return false;
  }
  const FolderId id{contents.device, contents.inode};
  if (rules_.links == Links::kFollow) {
    // What the listing looked at, and what its links were checked for, is what is walked.
    if (listed && id != *listed) {
      Report(step, RunEventKind::kFolderUnreadable, path,
             Failure::Own(Failure::Kind::kChangedWhileScanned));
      return false;
    }
    // Subfolders went through FirstVisit in Next; the start is recorded only here, by the identity
    // its listing gave. A link leading back to it is then not walked again.
    if (!listed && !FirstVisit(step, id, path)) return false;
  }
  if (!contents.entry_failure.ok()) {
    Report(step, RunEventKind::kFolderUnreadable, path, contents.entry_failure.failure());
  }
  for (std::string& link : contents.untrusted_links) {
    if (!ToSourceName(step, path, link)) continue;
    Report(step, RunEventKind::kLinkNotFollowed, path + link,
           Failure::Own(Failure::Kind::kLinkOfOtherOwner));
  }
  // Works on `contents`, so it has to run before the files are moved into the step and the folders
  // into the frame.
  if (rules_.one_name_per_case) LeaveOutCasePairs(path, contents, step.events);
  step.files.reserve(contents.files.size());
  for (auto& file : contents.files) {
    if (!ToSourceName(step, path, file.name)) continue;
    SearchRec& rec =
        step.files.emplace_back(SearchRec{std::move(file.name), file.stat.size, file.stat.mtime});
    // A file of several names keeps its identity, so that a run can give its copy as many.
    if (rules_.copies || file.stat.links > 1) {
      rec.Facts = ScanFacts{.source = file.stat, .copy = std::nullopt};
    }
  }
  AddLinks(step, path, contents.links);
  step.path = path;
  // The stack's size is this folder's depth, 0 for the start. From kKeptLevels on, the descriptor
  // is given up and Next opens the subfolders by full path.
  if (stack_.size() >= kKeptLevels) contents.folder = OpenFolder();
  stack_.push_back({std::move(path), std::move(stored), std::move(contents.folders),
                    std::move(contents.folder), std::move(real)});
  return true;
}

}  // namespace korvisto
