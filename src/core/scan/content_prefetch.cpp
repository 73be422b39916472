#include "core/scan/content_prefetch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/scan/content_hash.h"

namespace korvisto {
namespace {

// Whether `a` and `b` are the same entry, unchanged: a copy replaced or rewritten since it was
// digested differs in its inode, size or time.
bool SameEntry(const FileStat& a, const FileStat& b) {
  return a.kind == b.kind && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.device == b.device && a.inode == b.inode;
}

}  // namespace

ContentPrefetch::ContentPrefetch(const Catalogue& list, int32_t count, int32_t first,
                                 ContentLookahead lookahead, StoredTrees backup, int threads,
                                 ReadFrom copies)
    : list_(list),
      count_(count),
      lookahead_(lookahead),
      backup_(std::move(backup)),
      copies_ahead_(threads >= 3),
      copies_(copies),
      next_(first),
      passed_(first),
      large_next_(first) {
  helpers_.resize(static_cast<size_t>(copies_ahead_ ? threads : 1));
  for (std::unique_ptr<Helper>& helper : helpers_) helper = std::make_unique<Helper>();
  for (const std::unique_ptr<Helper>& helper : helpers_) {
    helper->thread = std::thread([this, &own = *helper] { Run(own); });
  }
}

ContentPrefetch::~ContentPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    for (const std::unique_ptr<Helper>& helper : helpers_) helper->stop_digest = true;
  }
  room_.notify_all();
  ready_.notify_all();
  for (const std::unique_ptr<Helper>& helper : helpers_) helper->thread.join();
}

void ContentPrefetch::Run(Helper& helper) {
  for (int32_t index = NextEntry(helper); index >= 0; index = NextEntry(helper)) {
    Slot slot = Look(index, helper.stop_digest);
    slot.in_order = !helper.taken_early;
    const std::lock_guard lock(mutex_);
    helper.looking_at = -1;
    // A digest that was stopped belongs to an entry passed, or the end: it is never kept.
    if (ending_ || index < passed_) continue;
    if (slot.digest && slot.in_order) slot_bytes_ += slot.length;
    slots_.emplace(index, std::move(slot));
    ready_.notify_one();
  }
}

int32_t ContentPrefetch::NextEntry(Helper& helper) {
  std::unique_lock lock(mutex_);
  int32_t index = -1;
  room_.wait(lock, [&] {
    if (ending_) return true;
    next_ = std::max(next_, passed_);
    while (next_ < count_ && taken_early_.erase(next_) > 0) ++next_;
    index = TakeLarge();
    if (index >= 0) return true;
    if (next_ >= count_) return false;
    // The entry that a check waits for is always taken: nothing is held or looked at after it.
    if (next_ == passed_ ||
        (next_ - passed_ < lookahead_.entries && slot_bytes_ < lookahead_.bytes)) {
      index = next_++;
      return true;
    }
    return false;
  });
  if (ending_) return -1;
  helper.taken_early = taken_early_.contains(index);
  helper.looking_at = index;
  helper.stop_digest = false;
  return index;
}

int32_t ContentPrefetch::TakeLarge() {
  if (!copies_ahead_) return -1;
  large_next_ = std::max(large_next_, next_);
  const int32_t end =
      static_cast<int32_t>(std::min<int64_t>(count_, int64_t{passed_} + lookahead_.large_entries));
  for (; large_next_ < end; ++large_next_) {
    if (list_.Length(static_cast<size_t>(large_next_)) < kLargeDigest) continue;
    // Taken in order already: next_ is past it.
    if (large_next_ < next_) continue;
    taken_early_.insert(large_next_);
    return large_next_++;
  }
  return -1;
}

ContentPrefetch::Slot ContentPrefetch::Look(int32_t index, const std::atomic<bool>& stop) const {
  Slot slot;
  const Dateirec entry = list_[static_cast<size_t>(index)];
  slot.file_name = entry.FileName;
  slot.dest_name = entry.Destname;
  slot.length = entry.Filelen;
  std::string scratch;
  const std::string& copy = backup_.StoredPath(entry.Destname, scratch);
  const Result<std::optional<FileStat>> found = ContentCheckEntry(copy);
  if (!found || !*found || !ContentCheckReads((*found)->size)) return slot;
  std::string source_scratch;
  slot.digest = HashFile(backup_.StoredPath(entry.FileName, source_scratch), &stop);
  // Where the source fails, the check fails with it, whatever the copy holds.
  if (copies_ahead_ && *slot.digest) {
    // As looked at before it is read: a copy replaced or rewritten since is one that the check
    // finds changed.
    slot.copy = **found;
    slot.copy_digest = HashFile(copy, &stop, copies_);
  }
  return slot;
}

void ContentPrefetch::PassTo(int32_t index) {
  auto it = slots_.begin();
  for (; it != slots_.end() && it->first < index; ++it) {
    if (it->second.digest && it->second.in_order) slot_bytes_ -= it->second.length;
  }
  slots_.erase(slots_.begin(), it);
  taken_early_.erase(taken_early_.begin(), taken_early_.lower_bound(index));
  passed_ = index;
  for (const std::unique_ptr<Helper>& helper : helpers_) {
    if (helper->looking_at >= 0 && helper->looking_at < index) helper->stop_digest = true;
  }
}

Result<std::string> ContentPrefetch::CopyDigest(const std::optional<Slot>& slot,
                                                const std::string& path,
                                                const FileStat& now) const {
  if (slot && slot->copy_digest && SameEntry(slot->copy, now)) return *slot->copy_digest;
  return HashFile(path, nullptr, copies_);
}

Result<bool> ContentPrefetch::SameContent(int32_t index, const Dateirec& entry) {
  std::string scratch;
  const std::string& copy = backup_.StoredPath(entry.Destname, scratch);
  const Result<std::optional<FileStat>> found = ContentCheckEntry(copy);
  if (!found) return found.failure();
  if (!*found || !ContentCheckReads((*found)->size)) return true;
  bool expected = false;
  bool passed_some = false;
  {
    const std::lock_guard lock(mutex_);
    expected = index >= passed_ && index < count_;
    passed_some = expected && index > passed_;
    if (expected) PassTo(index);
  }
  // Checks of the entries one after another pass nothing here; entries left out make room.
  if (passed_some) room_.notify_all();

  std::optional<Result<std::string>> copy_digest;
  if (!copies_ahead_) copy_digest = HashFile(copy, nullptr, copies_);

  std::optional<Slot> slot;
  bool room = false;
  if (expected) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slots_.contains(index); });
    slot = std::move(slots_.at(index));
    PassTo(index + 1);
    // Helpers that wait for room are woken once a quarter of the lookahead is free, all at once,
    // not one for each entry checked.
    room = next_ - passed_ <= lookahead_.entries - lookahead_.entries / 4;
  }
  if (room) room_.notify_all();
  if (slot && (slot->file_name != entry.FileName || slot->dest_name != entry.Destname)) {
    slot.reset();
  }

  std::string source_scratch;
  const Result<std::string> source_digest =
      slot && slot->digest ? std::move(*slot->digest)
                           : HashFile(backup_.StoredPath(entry.FileName, source_scratch));
  if (!source_digest) return source_digest.failure();
  if (!copy_digest) copy_digest = CopyDigest(slot, copy, **found);
  if (!*copy_digest) return copy_digest->failure();
  return *source_digest == **copy_digest;
}

}  // namespace korvisto
