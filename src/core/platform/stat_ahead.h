// Looking at files before a walk does, so that the device has several requests in flight.
//
// A walk looks at one entry after another and waits for each on a cold cache; a few threads that
// look at the coming folders' entries beforehand fill the system's caches side by side, and the
// walk's own looks then find them there. What they find is dropped: nothing is changed, nothing
// is reported. Their calls go to the system directly, not through CurrentOs() (os.h), so that the
// faults that a test injects and the calls it counts are the walk's own.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvisto {

class StatAhead {
 public:
  static constexpr int kThreads = 8;
  // Requests waiting beyond it drop the oldest: a walk that has passed them needs them no more.
  static constexpr size_t kQueued = 256;

  StatAhead();
  // Drops what waits and waits for the looks under way (one entry each).
  ~StatAhead();
  StatAhead(const StatAhead&) = delete;
  StatAhead& operator=(const StatAhead&) = delete;

  // Looks at the entries of each folder in the folder `path` (a link not followed).
  void Subfolders(std::string path);
  // Looks at the entries `names` of the folder `path` (ending in "/"; a link not followed).
  void Entries(std::string path, std::vector<std::string> names);

 private:
  enum class Kind {
    kSubfolders,  // every folder in `path` is a request of kind kListed
    kListed,      // every entry in `path` is looked at
    kNamed,       // the entries `names` of `path` are looked at
  };
  struct Request {
    Kind kind;
    std::string path;  // ending in "/"
    std::vector<std::string> names;
  };
  void Add(Request request);
  void Work();
  void Look(const Request& request);
  bool stopping() const;

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Request> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last: started once everything they use is there
};

}  // namespace korvisto
