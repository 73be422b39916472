/*
 * Runs copy jobs on a fixed set of threads, each with its own queue, wake-up signal and load
 * figure, under one shared mutex. Submit picks a queue and raises the load and pending counts;
 * Work runs the job unlocked, then lowers them and publishes the result. The submitting thread
 * records what it waits for, so that a worker can tell whether to wake it. Stop is final: jobs
 * still queued or submitted later end as skipped.
 */
#include "core/runs/copy_pool.h"

#include <algorithm>
#include <chrono>

namespace korvisto {

CopyPool::CopyPool(int threads) {
  for (int i = 0; i < std::max(threads, 1); ++i) workers_.push_back(std::make_unique<Worker>());
  for (const std::unique_ptr<Worker>& worker : workers_) {
    worker->thread = std::thread([this, &w = *worker] { Work(w); });
  }
}

CopyPool::~CopyPool() {
  Stop();
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  for (const std::unique_ptr<Worker>& worker : workers_) worker->work.notify_one();
  for (const std::unique_ptr<Worker>& worker : workers_) worker->thread.join();
}

// An empty file costs 65536, so sixteen of them weigh as much as one file of 960 KiB. Load is
// added and taken off through this same sum, so it returns to 0.
int64_t CopyPool::Cost(int64_t bytes) {
  constexpr int64_t kFileCost = 64 << 10;
  return std::max<int64_t>(bytes, 0) + kFileCost;
}

// Requires the lock; on equal loads the earliest worker wins.
CopyPool::Worker& CopyPool::Least() {
  return **std::min_element(workers_.begin(), workers_.end(),
                            [](const auto& a, const auto& b) { return a->load < b->load; });
}

void CopyPool::Submit(uint64_t folder, std::shared_ptr<CopyJob> job, int64_t bytes) {
  Worker* worker = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) {
      job->skipped = true;
      job->done = true;
      return;
    }
    // A large file leaves holder_ as it is, so the small files after it stay on their folder's
    // thread.
    if (bytes >= kLargeCopy) {
      worker = &Least();
    } else {
      // The files of a folder come one after another: the folder keeps its thread until the next
      // folder's first copy comes.
      if (holder_ == nullptr || folder != folder_) {
        holder_ = &Least();
        folder_ = folder;
      }
      worker = holder_;
    }
    worker->queue.push_back({std::move(job), bytes});
    worker->load += Cost(bytes);
    ++pending_;
    pending_bytes_ += bytes;
  }
  worker->work.notify_one();
}

// With room for 192 copies and 56 MiB, a single pending copy of 100 MiB still counts as room;
// otherwise the wait could outlast every smaller copy.
bool CopyPool::Awaited(const CopyJob* finished) const {
  if (awaited_job_ != nullptr) return finished == awaited_job_;
  return awaiting_room_ && pending_ <= room_copies_ &&
         (pending_ <= 1 || pending_bytes_ <= room_bytes_);
}

bool CopyPool::Wait(const CopyJob& job, int timeout_ms) {
  std::unique_lock lock(mutex_);
  // Set under the lock before the first check, so a worker finishing the job later sees that it is
  // awaited.
  awaited_job_ = &job;
  const bool done =
      done_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return job.done.load(); });
  awaited_job_ = nullptr;
  return done;
}

size_t CopyPool::Pending() const { return pending_.load(std::memory_order_relaxed); }

int64_t CopyPool::PendingBytes() const { return pending_bytes_.load(std::memory_order_relaxed); }

bool CopyPool::WaitForRoom(size_t copies, int64_t bytes, int timeout_ms) {
  std::unique_lock lock(mutex_);
  awaiting_room_ = true;
  room_copies_ = copies;
  room_bytes_ = bytes;
  const bool room =
      done_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return Awaited(nullptr); });
  awaiting_room_ = false;
  return room;
}

void CopyPool::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<Worker>& worker : workers_) {
      // A running job has already left its queue, so Work alone settles its counts.
      for (const Queued& queued : worker->queue) {
        queued.job->skipped = true;
        queued.job->done = true;
        worker->load -= Cost(queued.bytes);
        --pending_;
        pending_bytes_ -= queued.bytes;
      }
      worker->queue.clear();
    }
  }
  done_.notify_all();
}

void CopyPool::Work(Worker& worker) {
  std::unique_lock lock(mutex_);
  while (true) {
    worker.work.wait(lock, [&] { return closing_ || !worker.queue.empty(); });
    // Reached with an empty queue only when closing.
    if (worker.queue.empty()) return;
    const Queued queued = std::move(worker.queue.front());
    worker.queue.pop_front();
    lock.unlock();
    Result<RefusedAttributes> result = queued.job->work(worker.clone_refusals);
    // What the work held open (its source) is closed here, not once the run reports the copy.
    queued.job->work = nullptr;
    lock.lock();
    worker.load -= Cost(queued.bytes);
    --pending_;
    pending_bytes_ -= queued.bytes;
    // Stored before done, which the run's thread reads without the lock before it uses the result.
    queued.job->result = std::move(result);
    queued.job->done = true;
    // Only the submitting thread waits here, and only for what it said: other jobs done wake no
    // one, which with many small files would cost a switch of threads for each.
    if (Awaited(queued.job.get())) done_.notify_all();
  }
}

}  // namespace korvisto
