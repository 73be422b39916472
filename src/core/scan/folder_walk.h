// The folder walk of every scan, one folder at a time: which folder comes next, what it holds, and
// what the walk reports on the way. ScanTree (dir_scan.h) hands each step to its callbacks.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_system.h"
#include "core/scan/run_event.h"
#include "core/scan/walk_rules.h"

namespace korvisto {

// What the walk met from the end of one folder's files to the end of the next one's.
struct WalkStep {
  std::vector<RunEvent> events;  // for WalkRules::report, in the order met
  std::string path;              // the folder whose files follow, ending in "/"
  std::vector<SearchRec> files;  // its files whose name matches the mask, in listing order

  void Clear();
};

// Walks `folder` and every folder below it, depth first, as ScanTree describes.
//
// With links followed, each real folder inside `folder` is walked at its own path, whatever the
// order of the listing: a link to a folder whose real path lies inside `folder`, or inside the
// real folder of a link that the walk followed to get there, is passed over with a
// kLinkToOwnFolder report. A link to a folder outside those is followed, each real folder
// (device and inode) once, so loops and meshes of links stay bounded. With WalkRules::keep_links,
// a link (to a file or a folder) is handed on as a link when its name matches the mask and it
// leads nowhere (a dangling link loses nothing by being kept as it is), or when its text, read
// against the link's folder as text alone ("." and ".." folded, links on the way not looked at),
// names a place inside `folder` as walked, at which the same file or folder (device and inode) is
// found as through the link, with a name that matches the mask for a file: that place is in the
// copies too, and the link's text leads to it among them as it does among the sources. A link
// whose text leads elsewhere is followed as above. A folder that can be
// listed but whose entries cannot be looked at is reported as kFolderUnreadable (the reason of
// the first such entry), with what could be looked at.
//
// Each folder
// below the start is opened relative to its parent (while the parent is within kKeptLevels of
// the start; deeper ones by their full path, so that a tree of any depth holds no more
// descriptors than that) and its entries are looked up relative to it. Any thread may run a walk,
// one thread at a time; the callbacks of `rules` are not called by it, and rules.copies is not
// used: with it set, each file's SearchRec::Facts holds the file alone, and the taker of the steps
// looks at the copies (ScanTree, dir_scan.h).
class FolderWalk {
 public:
  // `folder`: ending in "/", not empty. `before_listing` (may be empty) runs before each folder
  // is opened. The references must outlive the walk.
  FolderWalk(const std::string& folder, const std::string& mask, const WalkRules& rules,
             std::function<void()> before_listing);

  // Fills `step` (cleared first) with what comes next: the events met, and the next folder that
  // could be listed with its files (path empty when the events end the walk). Returns false when
  // the walk is through and `step` holds nothing.
  bool Next(WalkStep& step);

 private:
  using FolderId = std::pair<dev_t, ino_t>;
  struct Frame {
    std::string path;
    std::string stored;  // with WalkRules::stored mapping names: the path as stored, else ""
    std::vector<FolderContents::Folder> folders;
    OpenFolder folder;  // held while the frame is within kKeptLevels of the start
    // For the start and each folder reached through a link: its real path, whose folders are
    // walked at their own paths below it. "" for the others, and when it cannot be resolved.
    std::string real;
    size_t next = 0;
  };

  void Report(WalkStep& step, RunEventKind kind, const std::string& path,
              std::optional<Failure> reason = std::nullopt, std::string other = {});
  bool FirstVisit(WalkStep& step, const FolderId& id, const std::string& path);
  // For the link `path` to the folder `id`: nullopt when it is passed over, as its real folder
  // is walked at its own path (reported), else the real path of that folder ("" when unknown).
  std::optional<std::string> FollowedLink(WalkStep& step, const FolderId& id,
                                          const std::string& path);
  // Lists the folder `name` (relative to `parent_fd`) at `path`, whose real path is `real` for
  // the start and a followed link; `listed`: the folder as its parent's listing found it, nullopt
  // for the start. Returns whether it gave a folder to hand on.
  // `stored`: `path` as stored, with WalkRules::stored mapping names, else "".
  bool Enter(WalkStep& step, int parent_fd, const std::string& name, std::string path,
             std::string stored, std::optional<FolderId> listed, std::string real);
  // Turns the listed name `name` in the folder `folder` into its source name, with
  // WalkRules::stored mapping names; false, reported, for a name stored for no source name.
  bool ToSourceName(WalkStep& step, const std::string& folder, std::string& name);
  // Whether the link `name` of the walked folder `folder`, with the text `text`, that leads to
  // `followed` (nullopt: nowhere), is handed on as a link (WalkRules::keep_links).
  bool KeepsAsLink(const std::string& folder, std::string_view name, const std::string& text,
                   const std::optional<FileStat>& followed) const;
  // Hands on the entries `links` of the folder `path` as links.
  void AddLinks(WalkStep& step, const std::string& path, std::vector<FolderContents::File>& links);
  bool maps_names() const { return rules_.stored != nullptr && rules_.stored->MapsNames(); }

  const std::string& start_;
  const std::string start_normal_;  // start_ lexically normal, without its trailing delimiter
  const std::string& mask_;
  const WalkRules& rules_;
  std::function<void()> before_listing_;
  bool started_ = false;
  std::optional<FolderId> target_;
  std::set<FolderId> visited_;
  std::vector<Frame> stack_;
};

}  // namespace korvisto
