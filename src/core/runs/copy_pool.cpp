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

CopyPool::Worker& CopyPool::Least() {
  return **std::min_element(workers_.begin(), workers_.end(), [](const auto& a, const auto& b) {
    return a->queue.size() + a->busy < b->queue.size() + b->busy;
  });
}

void CopyPool::Submit(uint64_t folder, std::shared_ptr<CopyJob> job) {
  Worker* worker = nullptr;
  {
    const std::lock_guard lock(mutex_);
    // The files of a folder come one after another: the folder keeps its thread until the next
    // folder's first copy comes.
    if (holder_ == nullptr || folder != folder_) {
      holder_ = &Least();
      folder_ = folder;
    }
    if (stopping_) {
      job->skipped = true;
      job->done = true;
      return;
    }
    holder_->queue.push_back(std::move(job));
    worker = holder_;
  }
  worker->work.notify_one();
}

bool CopyPool::Wait(const CopyJob& job, int timeout_ms) {
  std::unique_lock lock(mutex_);
  return done_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [&] { return job.done.load(); });
}

void CopyPool::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<Worker>& worker : workers_) {
      for (const std::shared_ptr<CopyJob>& job : worker->queue) {
        job->skipped = true;
        job->done = true;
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
    if (worker.queue.empty()) return;
    const std::shared_ptr<CopyJob> job = std::move(worker.queue.front());
    worker.queue.pop_front();
    worker.busy = true;
    lock.unlock();
    Result<RefusedAttributes> result = job->work(worker.clone_refusals);
    lock.lock();
    worker.busy = false;
    job->result = std::move(result);
    job->done = true;
    done_.notify_all();
  }
}

}  // namespace korvisto
