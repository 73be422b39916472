/*
 * Runs a fixed set of threads that take requests from one bounded queue and stat the entries they
 * name, only to warm the system's caches. Subfolders and Entries hand requests to Add; Work takes
 * them out and passes them to Look, which turns a subfolder request into one more request per
 * folder found. The mutex guards the queue and the stopping flag and is not held during file
 * system calls.
 */
#include "core/platform/stat_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace korvisto {

StatAhead::StatAhead() {
  for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Work(); });
}

StatAhead::~StatAhead() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so that a worker that has just tested its condition and is about to
    // sleep cannot miss the wake-up.
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void StatAhead::Subfolders(std::string path) {
  Add({.kind = Kind::kSubfolders, .path = std::move(path), .names = {}});
}

void StatAhead::Entries(std::string path, std::vector<std::string> names) {
  if (names.empty()) return;
  Add({.kind = Kind::kNamed, .path = std::move(path), .names = std::move(names)});
}

void StatAhead::Add(Request request) {
  {
    const std::lock_guard lock(mutex_);
    if (queue_.size() >= kQueued) queue_.pop_front();
    queue_.push_back(std::move(request));
  }
  queued_.notify_one();
}

bool StatAhead::stopping() const {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

void StatAhead::Work() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    Look(request);
  }
}

void StatAhead::Look(const Request& request) {
  const int folder = open(request.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  struct stat st;
  if (request.kind == Kind::kNamed) {
    for (const std::string& name : request.names) {
      if (stopping()) break;
      fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    }
    close(folder);
    return;
  }
  DIR* const dir = fdopendir(folder);
  if (dir == nullptr) {
    close(folder);
    return;
  }
  // A file system that does not tell the kind of an entry in its listing gets no looks below.
  std::vector<std::string> subfolders;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Once stopping, the rest of the listing is read through without a look.
    if (name == "." || name == ".." || stopping()) continue;
    if (request.kind == Kind::kListed) {
      fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
    } else if (entry->d_type == DT_DIR) {
      subfolders.emplace_back(name);
    }
  }
  // This closes `folder` too, which the stream took over at fdopendir.
  closedir(dir);
  for (const std::string& name : subfolders) {
    Add({.kind = Kind::kListed, .path = request.path + name + "/", .names = {}});
  }
}

}  // namespace korvisto
