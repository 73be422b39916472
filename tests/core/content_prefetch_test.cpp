#include "core/scan/content_prefetch.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/os.h"
#include "core/runs/engine.h"
#include "core/scan/content_hash.h"
#include "support/engine_fixture.h"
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

Outcome Answer(bool same) {
  Outcome outcome;
  outcome.same = same;
  return outcome;
}

Outcome FailedAt(std::string path, int error) {
  Outcome outcome;
  outcome.failed_path = std::move(path);
  outcome.error = error;
  return outcome;
}

template <typename Check>
Outcome OutcomeOf(const Check& check) {
  const Result<bool> same = check();
  if (same) return Answer(*same);
  return FailedAt(same.failure().path, same.failure().error);
}

// Content that differs from block to block.
std::string Bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 12));
  return bytes;
}

// A file and its copy, each with its content; nullopt: the file is missing.
struct Pair {
  std::string name;
  std::optional<std::string> source;
  std::optional<std::string> copy;
};

// A catalogue of pairs <dir>/src/<name> -> <dir>/copy/<name>.
class PrefetchTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<Pair>& pairs) {
    list_.clear();
    const Catalogue::FolderIndex folder = list_.AddFolder(dir_ / "src/", dir_ / "copy/");
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (i % Catalogue::kGrowth == 0) list_.Grow();
      const Pair& pair = pairs[i];
      if (pair.source) WriteFile(dir_ / "src/" + pair.name, *pair.source);
      if (pair.copy) WriteFile(dir_ / "copy/" + pair.name, *pair.copy);
      list_.Set(i, folder, pair.name, {}, pair.source ? int64_t(pair.source->size()) : 0);
    }
    count_ = static_cast<int32_t>(pairs.size());
  }

  // What SameContent gives for entry `index`, one file after the other on this thread.
  Outcome Expected(int32_t index) const {
    const Dateirec entry = list_[static_cast<size_t>(index)];
    return OutcomeOf([&] { return SameContent(entry.FileName, entry.Destname); });
  }

  TempDir dir_;
  Catalogue list_;
  int32_t count_ = 0;
};

std::vector<Pair> CheckCases() {
  const std::string large = Bytes(3 << 20, 'a');
  std::string large_changed = large;
  large_changed.back() ^= 1;
  return {
      {"equal", "hello", "hello"},
      {"one byte differs", "hello", "hellO"},
      {"lengths differ", "hello", "hello!"},
      {"short copy", large, "abcd"},
      {"copy missing", "0123456789", std::nullopt},
      {"source missing, short copy", std::nullopt, "abcd"},
      {"source missing", std::nullopt, "0123456789"},
      {"empty files", "", ""},
      {"large equal", large, large},
      {"large, last byte differs", large, large_changed},
      {"small again", "world", "world"},
  };
}

TEST_F(PrefetchTest, ChecksGiveWhatSameContentGivesWhicheverEntriesAreChecked) {
  Fill(CheckCases());
  std::vector<Outcome> expected;
  for (int32_t i = 0; i < count_; ++i) expected.push_back(Expected(i));
  const struct {
    const char* name;
    std::vector<int32_t> checked;
    ContentLookahead lookahead;
  } kCases[] = {
      {"every entry", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
      {"every other entry", {1, 3, 5, 7, 9}, {}},
      {"only the last", {10}, {}},
      {"an entry twice, then on", {2, 2, 8}, {}},
      {"every entry, one ahead at most", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1}},
      {"skipping, one ahead at most", {4, 9, 10}, {1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ContentPrefetch prefetch(list_, count_, 0, c.lookahead);
    for (const int32_t index : c.checked) {
      SCOPED_TRACE(CheckCases()[static_cast<size_t>(index)].name);
      const Dateirec entry = list_[static_cast<size_t>(index)];
      EXPECT_EQ(OutcomeOf([&] { return prefetch.SameContent(index, entry); }),
                expected[static_cast<size_t>(index)]);
    }
  }
}

TEST_F(PrefetchTest, EntryNotInTheListOrChangedSinceIsCheckedOnTheSpot) {
  Fill({{"a", "hello", "abc"}, {"b", "other", "other"}});
  ContentPrefetch prefetch(list_, count_, 0);
  // The copy of "a" was short when the helper may have looked; now it differs from the source.
  WriteFile(dir_ / "copy/a", "hellO");
  EXPECT_FALSE(prefetch.SameContent(0, list_[0]).value());
  // An entry that is not the list's entry at that index.
  const Dateirec elsewhere{dir_ / "src/b", dir_ / "copy/a", 0, 5};
  EXPECT_FALSE(prefetch.SameContent(1, elsewhere).value());
  EXPECT_TRUE(prefetch.SameContent(1, list_[1]).value());
}

TEST_F(PrefetchTest, SourceFailureIsThrownBeforeCopyFailure) {
  const struct {
    const char* name;
    bool source_fails;  // its open fails with EACCES
    bool copy_fails;    // its read fails with EIO
    Outcome expected;
  } kCases[] = {
      {"both fail", true, true, FailedAt(dir_ / "src/f", EACCES)},
      {"source fails", true, false, FailedAt(dir_ / "src/f", EACCES)},
      {"copy fails", false, true, FailedAt(dir_ / "copy/f", EIO)},
      {"neither fails", false, false, Answer(true)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fill({{"f", "content", "content"}});
    FaultOs os;
    if (c.source_fails) os.FailNth(OsCall::kOpen, 1, EACCES, dir_ / "src/f");
    if (c.copy_fails) os.FailNth(OsCall::kRead, 1, EIO, dir_ / "copy/f");
    const ScopedOs installed(os);
    ContentPrefetch prefetch(list_, count_, 0);
    EXPECT_EQ(OutcomeOf([&] { return prefetch.SameContent(0, list_[0]); }), c.expected);
  }
}

// Records which files are opened, in order. With `hold` given, the first read of that file
// waits until `release` is opened, so that a test can see what happens to a digest under way.
class WatchingOs : public OsWrapper {
 public:
  explicit WatchingOs(std::string hold = {}, std::string release = {})
      : OsWrapper(CurrentOs()), hold_(std::move(hold)), release_(std::move(release)) {}

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    const int fd = OsWrapper::OpenAt(dir_fd, path, flags, mode);
    const std::lock_guard lock(mutex_);
    opened_.push_back(path);
    if (fd >= 0) paths_[fd] = path;
    if (path == release_) {
      released_ = true;
      changed_.notify_all();
    }
    return fd;
  }

  ssize_t Read(int fd, void* buffer, size_t size) override {
    {
      std::unique_lock lock(mutex_);
      const auto path = paths_.find(fd);
      if (!hold_.empty() && path != paths_.end() && path->second == hold_ && ++hold_reads_ == 1) {
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
    }
    return OsWrapper::Read(fd, buffer, size);
  }

  // The files opened below `folder`, in order.
  std::vector<std::string> OpenedBelow(const std::string& folder) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> below;
    for (const std::string& path : opened_) {
      if (path.starts_with(folder)) below.push_back(path);
    }
    return below;
  }
  // Returns once the first read of `hold` has begun.
  void WaitForHold() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return hold_reads_ > 0; });
  }

  int hold_reads() const {
    const std::lock_guard lock(mutex_);
    return hold_reads_;
  }

 private:
  const std::string hold_;
  const std::string release_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> opened_;
  std::map<int, std::string> paths_;
  bool released_ = false;
  int hold_reads_ = 0;
};

TEST_F(PrefetchTest, SourcesAreDigestedInOrderAndAPassedDigestIsGivenUp) {
  // 8 MiB: 16 blocks of reading.
  Fill({{"big", Bytes(8 << 20, 'b'), Bytes(8 << 20, 'b')},
        {"s1", "first", "first"},
        {"s2", "second", "second"},
        {"s3", "third", "third"}});
  // The helper's first read of the big source waits until this thread opens the copy of s1,
  // which it does once its check of s1 has passed the big entry.
  WatchingOs os(dir_ / "src/big", dir_ / "copy/s1");
  const ScopedOs installed(os);
  {
    ContentPrefetch prefetch(list_, count_, 0);
    os.WaitForHold();
    for (const int32_t index : {1, 2, 3}) {
      EXPECT_TRUE(prefetch.SameContent(index, list_[static_cast<size_t>(index)]).value());
    }
  }
  EXPECT_EQ(os.hold_reads(), 1);  // given up after its first block
  EXPECT_EQ(os.OpenedBelow(dir_ / "src/"),
            (std::vector<std::string>{dir_ / "src/big", dir_ / "src/s1", dir_ / "src/s2",
                                      dir_ / "src/s3"}));
}

// ---- Within a run ----

using PrefetchRunTest = testing::EngineFixture;

TEST_F(PrefetchRunTest, AbortedRunEndsTheHelperWithinItsLookahead) {
  // More files than the lookahead lets a helper take, so that the bound shows.
  const int kFiles = ContentLookahead().entries + 400;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    WriteFile(src(name), "content " + name);
    WriteFile(copy_of(name), "content " + name);
  }
  ScanSources();
  ASSERT_EQ(engine_.FileCount, kFiles);
  WatchingOs os;
  const ScopedOs installed(os);
  engine_.HashCheck = true;
  int32_t checked = 0;
  RunCatalogue(engine_, RunKind::kCompare, 0, [&](int32_t index) {
    EXPECT_TRUE(engine_.SameContent(engine_.FileList[static_cast<size_t>(index)]).value());
    ++checked;
    if (index == 9) {
      // Time for a helper without a bound to run far ahead; the bound holds whatever it takes.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      engine_.AbortRun = true;
    }
    return false;
  });
  const int opened = static_cast<int>(os.OpenedBelow(dir_ / "src/").size());
  EXPECT_EQ(checked, 10);
  EXPECT_GE(opened, 10);
  EXPECT_LE(opened, 10 + ContentLookahead().entries);
  // Outside a run a check digests on the spot, and nothing is read ahead any more.
  EXPECT_TRUE(engine_.SameContent(engine_.FileList[kFiles - 1]).value());
  EXPECT_EQ(os.OpenedBelow(dir_ / "src/").size(), static_cast<size_t>(opened + 1));
}

}  // namespace
}  // namespace korvisto
