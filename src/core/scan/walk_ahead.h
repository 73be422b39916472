// A folder walk on a second thread, ahead of the thread that takes its folders.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/platform/stat_ahead.h"
#include "core/scan/folder_walk.h"
#include "core/scan/walk_rules.h"

namespace korvisto {

// Runs a FolderWalk of `folder` on a thread of its own, listing and looking up up to kLookahead
// folders and kLookaheadFiles files ahead of the caller (but always the next folder, however many
// files it holds), and hands its steps over in the walk's own order: the caller sees
// exactly what the walk run on its own thread would give. The callbacks of the rules are not used
// by it. Without a pause, for kFoldersAhead folders after one whose listing and looks read from
// the device (a cold cache, which answers each look in turn), it has a StatAhead look at the
// entries of the folders in each folder before the walk lists them, and at the copies' places of
// its files (WalkRules::copies, CopyLookup::LookAhead) before the caller looks at them: so that the
// device has several requests in flight. On a warm cache the looks ahead would only double the
// work.
class WalkAhead {
 public:
  static constexpr size_t kLookahead = 512;
  // What the steps ahead hold is the walk's memory: some 250 bytes a file, beside the catalogue.
  static constexpr size_t kLookaheadFiles = 4096;
  // How long Next waits for the walk before it tells its caller that it is waiting.
  static constexpr std::chrono::milliseconds kWaitingInterval{100};

  // `folder` (ending in "/"), `mask` and `rules` must outlive the object. The walk's thread
  // sleeps `pause_ms` before it lists each folder (not at all below 1), so that a pause eases
  // the load on the disks without slowing the caller's thread.
  WalkAhead(const std::string& folder, const std::string& mask, const WalkRules& rules,
            int32_t pause_ms = 0);
  // Stops the walk after the folder it is listing and waits for its thread.
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  // As FolderWalk::Next: the next step, waiting for it when the walk has not got there yet;
  // false when the walk is through. Throws what the walk threw (std::bad_alloc). While it
  // waits, `waiting` (when given) is called after every kWaitingInterval, on this thread.
  bool Next(WalkStep& step, const std::function<void()>& waiting = nullptr);

 private:
  static constexpr int kFoldersAhead = 64;

  void Run();
  // The blocks that this thread has had read from a device so far (getrusage's ru_inblock).
  static int64_t BlocksRead();
  void LookAhead(const WalkStep& step);

  const WalkRules& rules_;
  FolderWalk walk_;
  const bool reads_ahead_;                 // not with a pause, which is there to ease the load
  int ahead_left_ = 0;                     // folders still to be looked at ahead
  std::unique_ptr<StatAhead> stat_ahead_;  // from the first folder read from the device on
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WalkStep> ready_;  // guarded by mutex_, as are the four below
  size_t ready_files_ = 0;      // the files of ready_
  bool through_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once everything it uses is there
};

}  // namespace korvisto
