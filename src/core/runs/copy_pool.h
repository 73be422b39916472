// The threads that make a run's copies, beside the run's own thread.
//
// Creating files in one folder from two threads serialises on that folder's lock in the kernel,
// while files of different folders are made side by side: so each copy goes to the thread that
// holds its folder, and a folder is handed to the least busy thread when its first copy comes.
// A large file is the exception: its one creation is nothing beside its content, so it goes to
// the least busy thread, and the small files of its folder do not wait behind it.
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
// stopped) and is let go there, with what it holds, then `finish` on the run's thread, with what
// `work` yielded.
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

  // Hands `job`, the copy of a file of `bytes`, to the thread that holds `folder` (any number that
  // names one folder of the run: its folder pair in the catalogue), after the jobs handed to it
  // before; a file of kLargeCopy bytes or more goes to the least busy thread instead.
  void Submit(uint64_t folder, std::shared_ptr<CopyJob> job, int64_t bytes);
  static constexpr int64_t kLargeCopy = 4 << 20;

  // Waits until `job`, submitted before, is done, or `timeout_ms` have passed; returns whether it
  // is done.
  bool Wait(const CopyJob& job, int timeout_ms);

  // The jobs submitted and not done yet (queued or running), and the bytes of their files.
  size_t Pending() const;
  int64_t PendingBytes() const;

  // Waits until at most `copies` jobs are pending and, unless at most one is, their files hold at
  // most `bytes`, or `timeout_ms` have passed; returns whether that holds. Meant for the one
  // thread that submits: it is woken once, when the pool has come down to that.
  bool WaitForRoom(size_t copies, int64_t bytes, int timeout_ms);

  // Skips every job that has not begun (each is then done and `skipped`); jobs that run finish.
  void Stop();

 private:
  struct Queued {
    std::shared_ptr<CopyJob> job;
    int64_t bytes;
  };
  struct Worker {
    std::deque<Queued> queue;      // under mutex_
    int64_t load = 0;              // what its queued and running jobs cost (Cost); under mutex_
    std::condition_variable work;  // a job was queued, or the pool closes
    CloneRefusals clone_refusals;  // the thread's own
    std::thread thread;
  };
  void Work(Worker& worker);
  Worker& Least();
  // What copying a file of `bytes` costs a thread, in bytes: its content, and the making and
  // naming of the file, which for small files costs as much as copying tens of kilobytes.
  static int64_t Cost(int64_t bytes);
  // Whether what the submitting thread waits for holds. Requires the lock.
  bool Awaited(const CopyJob* finished) const;

  mutable std::mutex mutex_;
  // What the submitting thread waits for, signalled once it holds (Awaited): a job done, or room.
  std::condition_variable done_;
  const CopyJob* awaited_job_ = nullptr;  // under mutex_
  bool awaiting_room_ = false;
  size_t room_copies_ = 0;
  int64_t room_bytes_ = 0;
  // Jobs queued or running, and their files' bytes: changed under mutex_, read without it by
  // the submitting thread at every copy.
  std::atomic<size_t> pending_ = 0;
  std::atomic<int64_t> pending_bytes_ = 0;
  bool stopping_ = false;
  bool closing_ = false;
  uint64_t folder_ = 0;       // the folder last given a thread
  Worker* holder_ = nullptr;  // that thread
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace korvisto
