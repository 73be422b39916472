#include "core/runs/copy_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <utility>

#include "core/base/path_utils.h"
#include "core/platform/os.h"

namespace korvisto {

CopyAhead::CopyAhead(const Catalogue& list, int32_t count, CloneRefusals& clone_refusals,
                     int32_t lookahead)
    : list_(list),
      count_(count),
      lookahead_(lookahead),
      clone_refusals_(clone_refusals),
      helper_([this] { Run(); }) {}

CopyAhead::~CopyAhead() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  helper_.join();
}

void CopyAhead::EnterFolder(int32_t index, const std::string& folder, int fd) {
  {
    const std::lock_guard lock(mutex_);
    if (folder_ && folder_->path == folder) return;
  }
  // A descriptor of the helper's own: the run's is the run's to close.
  UniqueFd own(CurrentOs().OpenAt(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (own.get() < 0) return;
  auto entered = std::make_shared<const Folder>(Folder{folder, index, std::move(own)});
  {
    const std::lock_guard lock(mutex_);
    folder_ = std::move(entered);
    waiting_for_folder_ = false;
    next_ = std::max(next_, index + 1);
  }
  changed_.notify_all();
}

std::optional<Result<UnnamedCopy>> CopyAhead::Take(int32_t index, const Dateirec& entry) {
  std::unique_lock lock(mutex_);
  // The helper may go on to `index` now, and the run waits until it has looked at it, unless it
  // cannot get there: it has no folder, or waits for the run to enter the entry's folder.
  taken_ = std::max(taken_, index);
  slots_.erase(slots_.begin(), slots_.lower_bound(index));
  changed_.notify_all();
  changed_.wait(lock, [&] {
    return given_up_ || !folder_ || waiting_for_folder_ || (next_ > index && looking_at_ != index);
  });
  taken_ = std::max(taken_, index + 1);
  std::optional<Result<UnnamedCopy>> copy;
  if (const auto slot = slots_.find(index); slot != slots_.end()) {
    if (slot->second.file_name == entry.FileName && slot->second.dest_name == entry.Destname) {
      copy.emplace(std::move(slot->second.copy));
      // The copy names its folder by the helper's descriptor: it stays open until the next take.
      taken_folder_ = std::move(slot->second.folder);
    }
    slots_.erase(slot);
  }
  lock.unlock();
  changed_.notify_all();
  return copy;
}

int32_t CopyAhead::NextEntry(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] {
    if (ending_ || given_up_) return true;
    next_ = std::max(next_, taken_);
    return folder_ && !waiting_for_folder_ && next_ < count_ && next_ - taken_ < lookahead_;
  });
  if (ending_ || given_up_) return -1;
  looking_at_ = next_;
  return next_++;
}

CopyAhead::Judgement CopyAhead::Judge(int32_t index, const Folder& folder, Dateirec& entry) const {
  entry = list_[static_cast<size_t>(index)];
  if (ExtractFilePath(entry.Destname) != folder.path) return Judgement::kOtherFolder;
  const std::optional<ScanFacts> facts = list_.Facts(static_cast<size_t>(index));
  return facts && facts->source && !facts->copy ? Judgement::kCopy : Judgement::kPass;
}

void CopyAhead::Run() {
  std::unique_lock lock(mutex_);
  for (int32_t index = NextEntry(lock); index >= 0; index = NextEntry(lock)) {
    std::shared_ptr<const Folder> folder = folder_;
    lock.unlock();
    Dateirec entry;
    const Judgement judgement = Judge(index, *folder, entry);
    std::optional<Result<UnnamedCopy>> copy;
    if (judgement == Judgement::kCopy) {
      copy.emplace(PrepareCopyAt(entry.FileName, folder->fd.get(), &clone_refusals_));
    }
    // Where the file system names every new file (FAT, exFAT, network file systems), a kill would
    // leave copies made ahead behind: the run makes its copies alone there.
    const bool named = copy && copy->ok() && !(*copy)->file->Unnamed();
    if (named) copy.reset();
    lock.lock();
    looking_at_ = -1;
    given_up_ = given_up_ || named;
    if (judgement == Judgement::kOtherFolder) {
      // Its folder is entered when the run gets there; the entry is looked at again then.
      if (folder_ == folder) waiting_for_folder_ = true;
      if (folder_ == folder || folder_->entered_at < index) next_ = index;
    } else if (copy && index >= taken_ && !ending_) {
      slots_.emplace(index, Slot{entry.FileName, entry.Destname, std::move(*copy), folder});
    }
    changed_.notify_all();
  }
}

}  // namespace korvisto
