#include "core/dir_scan.h"

#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/wildcard.h"

namespace korvisto {

void DelayWithMessages(int32_t milliseconds, Host& host) {
  if (milliseconds < 1) return;
  const uint32_t start = GetTickCount();
  uint32_t now;
  do {
    now = GetTickCount();
    host.ProcessMessages();
    SleepMs(1);
  } while (now - start < static_cast<uint32_t>(milliseconds));
}

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// `path` without its trailing delimiter, as reports name a folder; "/" stays.
std::string FolderName(const std::string& path) {
  return path.size() > 1 && path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}

// One walk: the folders on the current descent path with the subfolders still to walk, and
// every real folder met so far.
class Walk {
 public:
  Walk(const std::string& mask, int32_t pause_ms, Host& host, const EntryCallback& entry,
       const WalkRules& rules)
      : mask_(mask), pause_ms_(pause_ms), host_(host), entry_(entry), rules_(rules) {
    if (!rules.passed_over.empty()) target_ = FolderIdentity(rules.passed_over);
  }

  void Run(const std::string& folder) {
    if (!Enter(IncludeTrailingPathDelimiter(folder), Level::kStart)) return;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.folders.size()) {
        stack_.pop_back();
        continue;
      }
      const FolderContents::Folder& sub = top.folders[top.next++];
      std::string path = top.path + sub.name;
      if (rules_.links == Links::kFollow && !FirstVisit({sub.device, sub.inode}, path)) continue;
      // Enter() grows the stack, which `top` and `sub` point into.
      if (!Enter(std::move(path) + "/", Level::kBelow)) return;
    }
  }

 private:
  enum class Level { kStart, kBelow };
  struct Frame {
    std::string path;
    std::vector<FolderContents::Folder> folders;
    size_t next = 0;
  };

  void Report(RunEventKind kind, const std::string& path, std::optional<Failure> reason = {}) {
    if (rules_.report) rules_.report({.kind = kind, .path = FolderName(path), .reason = reason});
  }

  // Whether the folder `id`, met at `path`, is to be walked: not met before, and not the target
  // (which is reported the first time only).
  bool FirstVisit(const FolderId& id, const std::string& path) {
    if (!visited_.insert(id).second) return false;
    if (target_ && id == *target_) {
      Report(RunEventKind::kTargetPassedOver, path);
      return false;
    }
    return true;
  }

  // Lists `path`, reports its files and pushes its frame; false once `entry` stops the walk.
  bool Enter(std::string path, Level level) {
    DelayWithMessages(pause_ms_, host_);
    FolderContents contents = ReadFolder(
        path, [this](std::string_view name) { return MatchesMask(name, mask_); }, rules_.links);
    if (contents.error == ENOENT) {
      // Below the start, a folder removed since its parent was listed: nothing to walk.
      if (level == Level::kStart) Report(RunEventKind::kFolderNotFound, path);
      return true;
    }
    if (contents.error != 0) {
      Report(RunEventKind::kFolderUnreadable, path, Failure::System(contents.error));
      return true;
    }
    if (level == Level::kStart && rules_.links == Links::kFollow &&
        !FirstVisit({contents.device, contents.inode}, path)) {
      return true;
    }
    for (const std::string& link : contents.links)
      Report(RunEventKind::kLinkPassedOver, path + link);
    for (const auto& file : contents.files) {
      if (!entry_(path,
                  SearchRec{file.name, file.stat.size, TimespecToDateTime(file.stat.mtime)})) {
        return false;
      }
    }
    stack_.push_back({std::move(path), std::move(contents.folders)});
    return true;
  }

  const std::string& mask_;
  int32_t pause_ms_;
  Host& host_;
  const EntryCallback& entry_;
  const WalkRules& rules_;
  std::optional<FolderId> target_;
  std::set<FolderId> visited_;
  std::vector<Frame> stack_;
};

}  // namespace

void ScanTree(const std::string& folder, const std::string& mask, int32_t pause_ms, Host& host,
              const EntryCallback& entry, const WalkRules& rules) {
  if (folder.empty()) return;
  Walk(mask, pause_ms, host, entry, rules).Run(folder);
}

}  // namespace korvisto
