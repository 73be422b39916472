#include "core/scan/content_prefetch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/scan/content_hash.h"

namespace korvisto {

ContentPrefetch::ContentPrefetch(const Catalogue& list, int32_t count, int32_t first,
                                 ContentLookahead lookahead, StoredTree backup)
    : list_(list),
      count_(count),
      lookahead_(lookahead),
      backup_(std::move(backup)),
      next_(first),
      passed_(first),
      helper_([this] { Run(); }) {}

ContentPrefetch::~ContentPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    stop_digest_ = true;
  }
  changed_.notify_all();
  helper_.join();
}

void ContentPrefetch::Run() {
  for (int32_t index = NextEntry(); index >= 0; index = NextEntry()) {
    Slot slot = Look(index);
    const std::lock_guard lock(mutex_);
    looking_at_ = -1;
    // A digest that was stopped belongs to an entry passed, or the end: it is never kept.
    if (ending_ || index < passed_) continue;
    if (slot.digest) slot_bytes_ += slot.length;
    slots_.emplace(index, std::move(slot));
    changed_.notify_all();
  }
}

int32_t ContentPrefetch::NextEntry() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] {
    if (ending_) return true;
    next_ = std::max(next_, passed_);
    if (next_ >= count_) return false;
    // The entry that a check waits for is always looked at: nothing is held before it then.
    return slots_.empty() ||
           (next_ - passed_ < lookahead_.entries && slot_bytes_ < lookahead_.bytes);
  });
  if (ending_) return -1;
  looking_at_ = next_;
  stop_digest_ = false;
  return next_++;
}

ContentPrefetch::Slot ContentPrefetch::Look(int32_t index) {
  Slot slot;
  const Dateirec entry = list_[static_cast<size_t>(index)];
  slot.file_name = entry.FileName;
  slot.dest_name = entry.Destname;
  slot.length = entry.Filelen;
  std::string scratch;
  if (const Result<int64_t> length =
          ContentCheckLength(backup_.StoredPath(entry.Destname, scratch));
      !length || *length <= 4) {
    return slot;
  }
  slot.digest = HashFile(backup_.StoredPath(entry.FileName, scratch), &stop_digest_);
  return slot;
}

void ContentPrefetch::PassTo(int32_t index) {
  auto it = slots_.begin();
  for (; it != slots_.end() && it->first < index; ++it) {
    if (it->second.digest) slot_bytes_ -= it->second.length;
  }
  slots_.erase(slots_.begin(), it);
  passed_ = index;
  if (looking_at_ >= 0 && looking_at_ < index) stop_digest_ = true;
}

Result<bool> ContentPrefetch::SameContent(int32_t index, const Dateirec& entry) {
  std::string scratch;
  const std::string& copy = backup_.StoredPath(entry.Destname, scratch);
  const Result<int64_t> length = ContentCheckLength(copy);
  if (!length) return length.failure();
  if (*length <= 4) return true;
  bool expected = false;
  {
    const std::lock_guard lock(mutex_);
    expected = index >= passed_ && index < count_;
    if (expected) PassTo(index);
  }
  changed_.notify_all();

  const Result<std::string> copy_digest = HashFile(copy);

  std::optional<Slot> slot;
  if (expected) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_.contains(index); });
    slot = std::move(slots_.at(index));
    PassTo(index + 1);
  }
  changed_.notify_all();

  std::string source_scratch;
  const Result<std::string> source_digest =
      slot && slot->digest && slot->file_name == entry.FileName && slot->dest_name == entry.Destname
          ? std::move(*slot->digest)
          : HashFile(backup_.StoredPath(entry.FileName, source_scratch));
  if (!source_digest) return source_digest.failure();
  if (!copy_digest) return copy_digest.failure();
  return *source_digest == *copy_digest;
}

}  // namespace korvisto
