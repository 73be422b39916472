#include "core/scan/folder_walk.h"

#include <fcntl.h>

#include <cerrno>

#include "core/base/wildcard.h"
#include "core/scan/case_pairs.h"

namespace korvisto {
namespace {

// `path` without its trailing delimiter, as reports name a folder; "/" stays.
std::string FolderName(const std::string& path) {
  return path.size() > 1 && path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}

// Whether the real path `real` is the real folder `folder` or lies below it.
bool Inside(const std::string& real, const std::string& folder) {
  if (folder.empty() || !real.starts_with(folder)) return false;
  return real.size() == folder.size() || folder == "/" || real[folder.size()] == '/';
}

}  // namespace

void WalkStep::Clear() {
  events.clear();
  path.clear();
  files.clear();
}

FolderWalk::FolderWalk(const std::string& folder, const std::string& mask, const WalkRules& rules,
                       std::function<void()> before_listing)
    : start_(folder), mask_(mask), rules_(rules), before_listing_(std::move(before_listing)) {
  if (!rules.passed_over.empty()) target_ = FolderIdentity(rules.passed_over);
}

bool FolderWalk::Next(WalkStep& step) {
  step.Clear();
  if (!started_) {
    started_ = true;
    if (Enter(step, AT_FDCWD, start_, start_, std::nullopt, RealPath(start_).value_or(""))) {
      return true;
    }
  }
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    if (top.next == top.folders.size()) {
      stack_.pop_back();
      continue;
    }
    const FolderContents::Folder& sub = top.folders[top.next++];
    std::string path = top.path + sub.name;
    std::string real;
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
    const std::string name = parent_fd >= 0 ? sub.name : path;
    const FolderId listed{sub.device, sub.inode};
    // Enter() grows the stack, which `top` and `sub` point into.
    if (Enter(step, parent_fd >= 0 ? parent_fd : AT_FDCWD, name, std::move(path) + "/", listed,
              std::move(real))) {
      return true;
    }
  }
  return !step.events.empty();
}

void FolderWalk::Report(WalkStep& step, RunEventKind kind, const std::string& path, Status reason,
                        std::string other) {
  step.events.push_back(
      {.kind = kind, .path = FolderName(path), .other = std::move(other), .reason = reason});
}

std::optional<std::string> FolderWalk::FollowedLink(WalkStep& step, const FolderId& id,
                                                    const std::string& path) {
  // The target is passed over as the target, however it is reached.
  if (target_ && id == *target_) return std::string();
  std::string real = RealPath(path).value_or("");
  if (real.empty()) return real;
  for (const Frame& frame : stack_) {
    if (Inside(real, frame.real)) {
      Report(step, RunEventKind::kLinkToOwnFolder, path, {}, real);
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

bool FolderWalk::Enter(WalkStep& step, int parent_fd, const std::string& name, std::string path,
                       std::optional<FolderId> listed, std::string real) {
  if (before_listing_) before_listing_();
  FolderContents contents = ReadFolder(
      parent_fd, name, [this](std::string_view file) { return MatchesMask(file, mask_); },
      rules_.links);
  if (contents.error == ENOENT) {
    // Below the start, a folder removed since its parent was listed: nothing to walk.
    if (!listed) Report(step, RunEventKind::kFolderNotFound, path);
    return false;
  }
  if (contents.error != 0) {
    Report(step, RunEventKind::kFolderUnreadable, path, Failure::System(contents.error));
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
    if (!listed && !FirstVisit(step, id, path)) return false;
  }
  if (contents.entry_error != 0) {
    Report(step, RunEventKind::kFolderUnreadable, path, Failure::System(contents.entry_error));
  }
  for (const std::string& link : contents.links) {
    Report(step, RunEventKind::kLinkPassedOver, path + link);
  }
  for (const std::string& link : contents.untrusted_links) {
    Report(step, RunEventKind::kLinkNotFollowed, path + link,
           Failure::Own(Failure::Kind::kLinkOfOtherOwner));
  }
  if (rules_.one_name_per_case) LeaveOutCasePairs(path, contents, step.events);
  step.files.reserve(contents.files.size());
  for (auto& file : contents.files) {
    SearchRec& rec =
        step.files.emplace_back(SearchRec{std::move(file.name), file.stat.size, file.stat.mtime});
    if (rules_.copies) rec.Facts = ScanFacts{.source = file.stat, .copy = std::nullopt};
  }
  step.path = path;
  if (stack_.size() >= kKeptLevels) contents.folder = OpenFolder();
  stack_.push_back(
      {std::move(path), std::move(contents.folders), std::move(contents.folder), std::move(real)});
  return true;
}

}  // namespace korvisto
