/*
 * Walks folders on a thread of its own and hands the steps over through a bounded queue. Run fills
 * the queue and Next empties it in the same order; one mutex guards the queue and the stop, end
 * and failure state, and each side wakes the other through one condition variable.
 */
#include "core/scan/walk_ahead.h"

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "core/platform/clock.h"

namespace korvisto {

// A pause of 1 ms or more slows the walk and also turns the looks ahead off. The thread starts in
// the constructor, so the members that Run uses must be declared before thread_.
WalkAhead::WalkAhead(const std::string& folder, const std::string& mask, const WalkRules& rules,
                     int32_t pause_ms)
    : rules_(rules),
      walk_(
          folder, mask, rules,
          pause_ms < 1 ? std::function<void()>() : [pause_ms] { SleepMs(pause_ms); }),
      reads_ahead_(pause_ms < 1),
      thread_([this] { Run(); }) {}

WalkAhead::~WalkAhead() {
  {
    // Set under the lock, or Run could miss the wake-up between testing stop_ and falling asleep,
    // and join would then wait forever.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WalkAhead::Run() {
  try {
    for (;;) {
      WalkStep step;
      const int64_t read_before = BlocksRead();
      const bool more = walk_.Next(step);
      // The looks ahead take the device's reading off the walk's own: once it read, the next
      // folders are looked at ahead whether or not the walk finds them read already.
      if (reads_ahead_ && BlocksRead() > read_before) ahead_left_ = kFoldersAhead;
      if (more && ahead_left_ > 0) {
        --ahead_left_;
        LookAhead(step);
      }
      std::unique_lock lock(mutex_);
      if (!more) {
        through_ = true;
        break;
      }
      // The limits are tested before the step is added, so one large folder may exceed
      // kLookaheadFiles; the next step then waits.
      changed_.wait(lock, [this] {
        return stop_ || ready_.empty() ||
               (ready_.size() < kLookahead && ready_files_ < kLookaheadFiles);
      });
      if (stop_) return;
      ready_files_ += step.files.size();
      ready_.push_back(std::move(step));
      lock.unlock();
      changed_.notify_all();
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    // An exception must not leave the thread, which would end the program; Next throws it again in
    // the caller's thread.
    failure_ = std::current_exception();
    through_ = true;
  }
  changed_.notify_all();
}

int64_t WalkAhead::BlocksRead() {
  rusage usage{};
  // Counts the calling thread alone, so this must run on the walking thread.
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return usage.ru_inblock;
}

void WalkAhead::LookAhead(const WalkStep& step) {
  if (step.path.empty()) return;
  if (!stat_ahead_) stat_ahead_ = std::make_unique<StatAhead>();
  std::string scratch;
  stat_ahead_->Subfolders(rules_.stored != nullptr ? rules_.stored->StoredPath(step.path, scratch)
                                                   : step.path);
  if (rules_.copies == nullptr) return;
  std::vector<std::string> names;
  names.reserve(step.files.size());
  for (const SearchRec& file : step.files) names.push_back(file.Name);
  rules_.copies->LookAhead(*stat_ahead_, step.path, std::move(names));
}

bool WalkAhead::Next(WalkStep& step, const std::function<void()>& waiting) {
  std::unique_lock lock(mutex_);
  const auto arrived = [this] { return !ready_.empty() || through_; };
  while (!changed_.wait_for(lock, kWaitingInterval, arrived)) {
    if (!waiting) continue;
    // Released during the call, so that the walk can go on adding steps while `waiting` runs.
    lock.unlock();
    waiting();
    lock.lock();
  }
  // Steps already queued are handed out first; only then does the caller learn of a failure or the
  // end.
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return false;
  }
  step = std::move(ready_.front());
  ready_.pop_front();
  ready_files_ -= step.files.size();
  lock.unlock();
  changed_.notify_all();
  return true;
}

}  // namespace korvisto
