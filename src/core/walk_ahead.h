// A folder walk on a second thread, ahead of the thread that takes its folders.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/dir_scan.h"
#include "core/folder_walk.h"

namespace korvisto {

// Runs a FolderWalk of `folder` on a thread of its own, listing and looking up up to kLookahead
// folders ahead of the caller, and hands its steps over in the walk's own order: the caller sees
// exactly what the walk run on its own thread would give. Neither WalkRules::copies nor the
// callbacks of the rules are used by it.
class WalkAhead {
 public:
  static constexpr size_t kLookahead = 512;

  // `folder` (ending in "/"), `mask` and `rules` must outlive the object.
  WalkAhead(const std::string& folder, const std::string& mask, const WalkRules& rules);
  // Stops the walk after the folder it is listing and waits for its thread.
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  // As FolderWalk::Next: the next step, waiting for it when the walk has not got there yet;
  // false when the walk is through. Throws what the walk threw (std::bad_alloc).
  bool Next(WalkStep& step);

 private:
  void Run();

  FolderWalk walk_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WalkStep> ready_;  // guarded by mutex_, as are the three below
  bool through_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once everything it uses is there
};

}  // namespace korvisto
