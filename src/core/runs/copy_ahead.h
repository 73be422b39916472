// A backup's copies on two threads: a helper thread makes the copies of the coming catalogue
// entries that have nothing at their place yet, unnamed, in the folder the run writes to, while
// the run's own thread decides, names and reports every entry in order. So both cores copy, and
// a kill leaves nothing of a copy made ahead: it has no name. Where the target's file system
// cannot make unnamed files, the helper gives up at its first copy.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/platform/file_copy.h"
#include "core/scan/catalogue.h"

namespace korvisto {

class CopyAhead {
 public:
  // Starts the helper for the entries 0 to `count` - 1 of `list`, which must not change while
  // this object lives. It makes no copy before EnterFolder, and at most `lookahead` copies ahead
  // of the entry last taken. Its copies share `clone_refusals` with the run's, which must
  // outlive this object.
  CopyAhead(const Catalogue& list, int32_t count, CloneRefusals& clone_refusals,
            int32_t lookahead = 16);

  // Stops the helper and waits for it; the copies it made and nobody took are dropped, which
  // leaves nothing of them.
  ~CopyAhead();

  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  // Tells the helper that the run wrote the copy of entry `index` into the folder `folder` (the
  // folder part of its Destname, ending in "/"), open at `fd`: the entries after it whose copies
  // go to the same folder, and whose scan found nothing at their place (Catalogue::Facts), may be
  // copied there ahead (PrepareCopyAt, on a descriptor of the helper's own). Told after the run's
  // own copy, so that a refusal to clone that it met is not met again.
  void EnterFolder(int32_t index, const std::string& folder, int fd);

  // The copy made ahead of entry `index`, whose catalogue entry is `entry`, waiting until the
  // helper has looked at that entry unless it cannot get there (no folder entered yet, or the
  // entry's folder not entered yet); nullopt when the helper has no copy for it (then the caller
  // copies it itself). Drops the copies made for the entries before it: entries are taken in
  // rising order.
  std::optional<Result<UnnamedCopy>> Take(int32_t index, const Dateirec& entry);

 private:
  struct Folder {
    std::string path;
    int32_t entered_at;  // the entry whose copy the run wrote there first
    UniqueFd fd;
  };
  struct Slot {
    std::string file_name;  // the entry's paths, to tell that a copy is of this entry
    std::string dest_name;
    Result<UnnamedCopy> copy;
    std::shared_ptr<const Folder> folder;  // holds the descriptor the copy was made in
  };
  enum class Judgement {
    kCopy,        // copied ahead: its copy goes to the folder, and nothing was at its place
    kPass,        // left to the run: something is at its place, or the scan kept no facts
    kOtherFolder  // its copy goes to a folder that the run has not entered yet
  };

  void Run();
  // Waits until the helper may look at its next entry; returns it, or -1 to end. Requires the
  // lock.
  int32_t NextEntry(std::unique_lock<std::mutex>& lock);
  // What the helper does with entry `index` (read into `entry`) while the run writes to `folder`.
  Judgement Judge(int32_t index, const Folder& folder, Dateirec& entry) const;

  const Catalogue& list_;
  const int32_t count_;
  const int32_t lookahead_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const Folder> folder_;  // where the run writes now; null before EnterFolder
  int32_t next_ = 0;                      // the entry the helper looks at next
  int32_t looking_at_ = -1;               // the entry being copied ahead; -1: none
  int32_t taken_ = 0;                     // entries below it are not taken any more
  std::map<int32_t, Slot> slots_;
  std::shared_ptr<const Folder> taken_folder_;  // the folder of the copy last taken
  bool waiting_for_folder_ = false;  // the next entry's copy goes to a folder not entered yet
  bool ending_ = false;
  bool given_up_ = false;  // the target's file system gives new files names at once
  CloneRefusals& clone_refusals_;

  std::thread helper_;  // last: starts when everything it uses is there
};

}  // namespace korvisto
