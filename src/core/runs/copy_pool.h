// The threads that make a run's copies, beside the run's own thread.
//
// Creating files in one folder from two threads serialises on that folder's lock in the kernel,
// while files of different folders are made side by side: so each copy goes to the thread that
// holds its folder, and a folder is handed to the least busy thread when its first copy comes.
// The run's thread keeps everything else: the decisions, the log's order, the counts, the folders
// below the target, the end step (RunTarget, Engine::HoldEvents).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/platform/failure.h"
#include "core/platform/file_copy.h"

namespace korvisto {

// One copy handed to the pool: `work` runs on a pool thread (or not at all, once the pool is
// stopped), then `finish` on the run's thread, with what `work` yielded.
struct CopyJob {
  std::function<Result<RefusedAttributes>(CloneRefusals&)> work;
  std::function<void(const Result<RefusedAttributes>&)> finish;

  // Set by the pool.
  Result<RefusedAttributes> result = RefusedAttributes{};
  bool skipped = false;            // the pool was stopped before `work` began
  std::atomic<bool> done = false;  // `result` or `skipped` holds
};

class CopyPool {
 public:
  // `threads` threads, at least 1.
  explicit CopyPool(int threads);
  // Stops the pool (Stop) and waits for its threads.
  ~CopyPool();
  CopyPool(const CopyPool&) = delete;
  CopyPool& operator=(const CopyPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()); }

  // Hands `job` to the thread that holds `folder` (any number that names one folder of the run:
  // its folder pair in the catalogue), after the jobs handed to it before.
  void Submit(uint64_t folder, std::shared_ptr<CopyJob> job);

  // Waits until `job`, submitted before, is done, or `timeout_ms` have passed; returns whether it
  // is done.
  bool Wait(const CopyJob& job, int timeout_ms);

  // Skips every job that has not begun (each is then done and `skipped`); jobs that run finish.
  void Stop();

 private:
  struct Worker {
    std::deque<std::shared_ptr<CopyJob>> queue;  // under mutex_
    bool busy = false;                           // a job of it runs; under mutex_
    std::condition_variable work;                // a job was queued, or the pool closes
    CloneRefusals clone_refusals;                // the thread's own
    std::thread thread;
  };
  void Work(Worker& worker);
  Worker& Least();

  std::mutex mutex_;
  std::condition_variable done_;  // a job is done
  bool stopping_ = false;
  bool closing_ = false;
  uint64_t folder_ = 0;       // the folder last given a thread
  Worker* holder_ = nullptr;  // that thread
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace korvisto
