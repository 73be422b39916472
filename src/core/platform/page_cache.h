// The page cache between the files and the drive: what a read that is to see what the drive holds
// does first, so that a check of a backup reads the copies on the disk and not the pages that the
// backup left in memory.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/platform/failure.h"

namespace korvisto {

// Writes to the drive what the file system that holds `folder` (links followed) has not written
// yet (syncfs), so that the pages of its files in the page cache are ones the drive holds too,
// which the cache then lets go of. Fails, naming the folder, when it cannot be opened, or with
// the write error that the file system reports.
Status SyncFileSystemOf(const std::string& folder);

// A read of one open file from the drive, from the object's construction to its end. The
// constructor drops every page of the file from the page cache (POSIX_FADV_DONTNEED), so that
// the reads that follow come from the drive, and the destructor drops the pages those reads
// brought in, so that a check of a large backup does not fill the memory with its copies.
//
// The cache lets go only of pages that the drive holds: a file with pages left is written to the
// drive first (fsync; pages written since its file system was synced) and dropped again, a few
// times a millisecond apart, for a page that the kernel holds a moment. Where
// the running user may learn what the cache holds of the file (mincore(2) tells the file's owner
// and root), it makes sure that nothing is left: pages that stay fail it with kKeptInCache, as
// another program has them mapped or locked, or the file system keeps its files in memory only
// (tmpfs). Elsewhere the advice is taken as done.
//
// One read of a file (device and inode) at a time: a claim of a file that another thread's claim
// holds waits for that one to end, as each would find the other's pages in the cache.
class DriveReadClaim {
 public:
  // Claims the file open at `fd`, which must stay open while the claim lives, and drops it.
  explicit DriveReadClaim(int fd);
  ~DriveReadClaim();
  DriveReadClaim(const DriveReadClaim&) = delete;
  DriveReadClaim& operator=(const DriveReadClaim&) = delete;

  // Why the file could not be dropped from the page cache; ok() when it was, and its reads come
  // from the drive.
  const Status& dropped() const { return dropped_; }

 private:
  int fd_;
  bool claimed_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  Status dropped_ = Status::Ok();
};

}  // namespace korvisto
