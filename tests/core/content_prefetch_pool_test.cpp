// The content prefetch with several helpers, which digest sources and copies ahead.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/os.h"
#include "core/scan/content_hash.h"
#include "core/scan/content_prefetch.h"
#include "support/fault_os.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::FaultOs;
using testing::OsCall;
using testing::TempDir;
using testing::WriteFile;

// What a content check gave: the answer, or the failure's path and errno.
struct Outcome {
  std::optional<bool> same;
  std::string failed_path;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  if (outcome.same) return out << (*outcome.same ? "same" : "different");
  return out << "failure at " << outcome.failed_path << " errno " << outcome.error;
}

Outcome OutcomeOf(const Result<bool>& same) {
  Outcome outcome;
  if (same) {
    outcome.same = *same;
  } else {
    outcome.failed_path = same.failure().path;
    outcome.error = same.failure().error;
  }
  return outcome;
}

std::string Bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 12));
  return bytes;
}

// A catalogue of pairs <dir>/src/<name> -> <dir>/copy/<name>; nullopt: the file is missing.
class PrefetchPoolTest : public ::testing::Test {
 protected:
  void Add(const std::string& name, const std::optional<std::string>& source,
           const std::optional<std::string>& copy) {
    if (!folder_) folder_ = list_.AddFolder(dir_ / "src/", dir_ / "copy/");
    const auto index = static_cast<size_t>(count_++);
    if (index % Catalogue::kGrowth == 0) list_.Grow();
    if (source) WriteFile(dir_ / "src/" + name, *source);
    if (copy) WriteFile(dir_ / "copy/" + name, *copy);
    list_.Set(index, *folder_, name, {}, source ? int64_t(source->size()) : 0);
  }
  Dateirec Entry(int32_t index) const { return list_[static_cast<size_t>(index)]; }

  TempDir dir_;
  Catalogue list_;
  std::optional<Catalogue::FolderIndex> folder_;
  int32_t count_ = 0;
};

TEST_F(PrefetchPoolTest, ManyEntriesOnSeveralHelpersGiveWhatTheSerialCheckGives) {
  const std::string large = Bytes(1 << 20, 'l');
  std::string large_changed = large;
  large_changed[large.size() / 2] ^= 1;
  const struct {
    const char* name;
    std::optional<std::string> source;
    std::optional<std::string> copy;
  } kKinds[] = {
      {"equal", "same content", "same content"},
      {"differing", "some content", "some c0ntent"},
      {"lengths-differ", "content", "content!"},
      {"unreadable-source", "content", "content"},
      {"unreadable-copy", "content", "content"},
      {"short-copy", "content", "cont"},
      {"empty-copy", "content", ""},
      {"copy-missing", "content", std::nullopt},
      {"source-missing", std::nullopt, "content"},
      {"large-equal", large, large},
      {"large-differing", large, large_changed},
  };
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& kind : kKinds) {
      Add(std::string(kind.name) + "-" + std::to_string(round), kind.source, kind.copy);
    }
  }
  FaultOs os;
  os.FailFrom(OsCall::kOpen, 1, EACCES, "/src/unreadable-source");
  os.FailFrom(OsCall::kRead, 1, EIO, "/copy/unreadable-copy");
  const ScopedOs installed(os);
  std::vector<Outcome> expected;
  for (int32_t i = 0; i < count_; ++i) {
    expected.push_back(OutcomeOf(SameContent(Entry(i).FileName, Entry(i).Destname)));
  }
  const struct {
    const char* name;
    int threads;
    int32_t step;  // every step-th entry is checked
    ContentLookahead lookahead;
  } kCases[] = {
      {"2 helpers, every entry", 2, 1, {}},
      {"4 helpers, every entry", 4, 1, {}},
      {"8 helpers, every third entry", 8, 3, {}},
      {"4 helpers, 3 entries ahead at most", 4, 1, {3, 1 << 20}},
      {"4 helpers, one byte ahead", 4, 2, {64, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ContentPrefetch prefetch(list_, count_, 0, c.lookahead, {}, c.threads);
    for (int32_t i = 0; i < count_; i += c.step) {
      SCOPED_TRACE(Entry(i).FileName);
      EXPECT_EQ(OutcomeOf(prefetch.SameContent(i, Entry(i))), expected[static_cast<size_t>(i)]);
    }
  }
}

// Tells when a file below `watched` has been read to its end, and holds the first read of every
// file below `held` until Release.
class WatchingOs : public OsWrapper {
 public:
  WatchingOs(std::string watched, std::string held)
      : OsWrapper(CurrentOs()), watched_(std::move(watched)), held_(std::move(held)) {}

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    const int fd = OsWrapper::OpenAt(dir_fd, path, flags, mode);
    const std::lock_guard lock(mutex_);
    opened_.insert(path);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    std::string path;
    {
      std::unique_lock lock(mutex_);
      path = paths_[fd];
      if (!held_.empty() && path.starts_with(held_) && ++reads_[path] == 1) {
        ++holding_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
    }
    const ssize_t read = OsWrapper::Read(fd, buffer, size);
    if (read == 0 && path.starts_with(watched_)) {
      const std::lock_guard lock(mutex_);
      read_through_.insert(path);
      changed_.notify_all();
    }
    return read;
  }

  void WaitUntilReadThrough(const std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return read_through_.contains(path); });
  }
  // As WaitUntilReadThrough, for at most `ms` milliseconds; returns whether it was read through.
  bool ReadThroughWithin(const std::string& path, int ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return read_through_.contains(path); });
  }
  void WaitUntilHolding(int reads) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return holding_ == reads; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::set<std::string> Opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  std::map<std::string, int> HeldReads() const {
    const std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  const std::string watched_;
  const std::string held_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, std::string> paths_;
  std::set<std::string> opened_;
  std::set<std::string> read_through_;
  std::map<std::string, int> reads_;
  int holding_ = 0;
  bool released_ = false;
};

TEST_F(PrefetchPoolTest, CopyReplacedAfterItsDigestAheadIsDigestedAgain) {
  const struct {
    const char* name;
    std::string replacement;  // the same length as the copy
    bool same;
  } kCases[] = {
      {"replaced by other content", "second!", false},
      {"replaced by the source's content", "content", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("f") + std::to_string(count_);
    Add(name, "content", "first!!");
    WatchingOs os(dir_ / "copy/", "");
    const ScopedOs installed(os);
    const int32_t index = count_ - 1;
    ContentPrefetch prefetch(list_, count_, index, {}, {}, 4);
    os.WaitUntilReadThrough(dir_ / "copy/" + name);
    const std::string replacement = dir_ / "replacement";
    WriteFile(replacement, c.replacement);
    ASSERT_EQ(rename(replacement.c_str(), (dir_ / "copy/" + name).c_str()), 0);
    EXPECT_EQ(prefetch.SameContent(index, Entry(index)).value(), c.same);
  }
}

TEST_F(PrefetchPoolTest, ALargeFileIsDigestedWhileTheEntriesBeforeItAreStillUnderWay) {
  constexpr int kHelpers = 3;
  for (int i = 0; i < 8; ++i) {
    const std::string content = "small " + std::to_string(i);
    Add("s" + std::to_string(i), content, content);
  }
  const std::string large = Bytes(ContentPrefetch::kLargeDigest, 'l');
  Add("large", large, large + "!");
  // Every small source holds in its first read: only a helper that took the large entry first
  // gets anywhere.
  WatchingOs os(dir_ / "copy/large", dir_ / "src/s");
  const ScopedOs installed(os);
  ContentPrefetch prefetch(list_, count_, 0, {}, {}, kHelpers);
  EXPECT_TRUE(os.ReadThroughWithin(dir_ / "copy/large", 20000));
  os.Release();
  for (int32_t i = 0; i + 1 < count_; ++i) EXPECT_TRUE(prefetch.SameContent(i, Entry(i)).value());
  EXPECT_FALSE(prefetch.SameContent(count_ - 1, Entry(count_ - 1)).value());
}

TEST_F(PrefetchPoolTest, DestructorGivesUpDigestsUnderWayAndTakesNoQueuedEntry) {
  constexpr int kHelpers = 4;
  const std::string big = Bytes(2 << 20, 'b');  // many blocks of reading
  for (int i = 0; i < 12; ++i) Add("big" + std::to_string(i), big, big);
  WatchingOs os("", dir_ / "src/");
  const ScopedOs installed(os);
  std::set<std::string> held;
  std::thread release;
  {
    ContentPrefetch prefetch(list_, count_, 0, {}, {}, kHelpers);
    // Each helper holds in the first read of its source, with the other entries queued.
    os.WaitUntilHolding(kHelpers);
    held = os.Opened();
    // The reads go on once the destructor has told the helpers to stop, not before.
    release = std::thread([&os] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      os.Release();
    });
  }
  release.join();
  EXPECT_EQ(held.size(), static_cast<size_t>(kHelpers));
  EXPECT_EQ(os.Opened(), held);
  for (const auto& [path, reads] : os.HeldReads()) EXPECT_EQ(reads, 1) << path;
}

}  // namespace
}  // namespace korvisto
