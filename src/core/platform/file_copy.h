// Copying one file: content, owner, permission bits and times carried over, never half written.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/failure.h"
#include "core/platform/file_system.h"

namespace korvisto {

enum class ExistingTarget {
  kReplace,  // an existing target is replaced
  kKeep,     // an existing target is left alone and the copy fails
};

// Attributes that the target's file system refused to take (with EPERM, ENOSYS or EOPNOTSUPP,
// as FAT, exFAT, SMB and sshfs targets do, or a user who may not give files away): the copy was
// made without them. Each is 0 or the error number of the refusal.
struct RefusedAttributes {
  int owner = 0;        // owner and group; the set-user-ID and set-group-ID bits were left off
  int permissions = 0;  // permission bits
  int times = 0;        // access and modification times
  int symlinks = 0;     // symbolic links: what they lead to was copied in their place
  int hard_links = 0;   // second names of a file: each name got a copy of its own

  bool any() const {
    return owner != 0 || permissions != 0 || times != 0 || symlinks != 0 || hard_links != 0;
  }
};

// Whether `error` is one with which a file system declines an attribute it cannot store (EPERM,
// ENOSYS, EOPNOTSUPP), or the system one that the caller may not set: a refusal, which leaves
// the data as it is, and no failure.
bool IsRefusal(int error);

// Whether `error`, from link(2), says that no second name can be given to this file here, while
// a rename or a copy still may do: another file system (EXDEV); one without hard links (EPERM,
// EOPNOTSUPP, which is ENOTSUP, or ENOSYS, as FAT and exFAT answer); EIO, which FUSE and network
// file systems answer to every link (an rclone mount); or a file at its link limit (EMLINK). A
// full or read-only target (ENOSPC, EDQUOT, EROFS) is no such error: nothing else works there.
bool LinkRefused(int error);

// The file systems whose files the target of one run refused to clone (FICLONE failing with
// EXDEV, EOPNOTSUPP or EINVAL: another file system, or one without shared blocks), so that later
// copies from them go straight to the in-kernel copy. Meant for the copies into one target
// folder: a refusal is noted for the source's file system alone.
class CloneRefusals {
 public:
  bool Refused(dev_t source_device) const;
  void Note(dev_t source_device);

 private:
  std::vector<dev_t> devices_;
};

// Opens the file at `path` to be copied, for reading: a link at its last name is not followed
// (ELOOP), unless `links` is Links::kFollow, as for a source that a scan found through a link;
// links on the way to it are followed by the kernel. So a copy is only ever made of the file at
// the source's place, or of what the caller checks it against (CopyOpenFileAt's `scanned`).
Result<UniqueFd> OpenSourceFile(const std::string& path, Links links);

// Which permission bits a copy gets.
enum class SourceModes {
  kKept,  // the source's
  // The source's file system keeps no permission bits (an exFAT or FAT stick, most shares), so
  // its 0777 says nothing: 0666 less the umask, and the execute bits too (0777 less the umask)
  // where the content begins as a program does, with "#!" or an ELF header.
  kGuessed,
};

// The length from which CopyOpenFileAt starts writing a copy back to the disk as soon as its
// content is in (Os::StartWriteBack), rather than leaving it to the run's closing sync, which
// writes many small files in one request where one request each would cost more processor time
// than their copies. A caller with processors to spare passes 0: then every copy is written back
// on its own thread, and the closing sync, which writes on one kernel thread, has less to do.
inline constexpr off_t kWriteBackAheadFrom = off_t{1} << 20;

// How long CopyOpenFileAt waits before it copies a source whose facts moved once more, in
// milliseconds: long enough for a network mount to settle what it tells of a file it uploads.
inline constexpr int kSettleMs = 150;

// Copies the regular file open for reading at `source` (from its start, which must be its current
// offset) to `name` in the folder open at `folder_fd`. With `scanned` (what a scan found at the
// source's place), the open file must be that file (device and inode), else nothing is copied and
// the copy fails with kChangedWhileCopied: a source swapped for a link to another user's file
// since the scan is never copied under the first one's name. The content goes into a temporary
// file in that folder (TempFile), which gets the source's owner and group, then its permission
// bits, then its access and modification times (nanoseconds), and is then given the name `name`
// (TempFile::MoveTo). So no file under the target's name is ever half written, and a link
// standing at the target's place is replaced, not written through. A copy of `write_back_from`
// bytes or more starts its writing back before it is named; none is synced. When the owner and
// group cannot be kept, the set-user-ID and set-group-ID bits are left off: no copy is ever a
// set-ID file of anyone but the source's owner (`modes` kGuessed: the bits as SourceModes says).
// The kernel's cloning or in-kernel copy is used where the file systems offer it; with
// `clone_refusals`, cloning is not tried from a file system noted there, and a refusal is noted.
// The source's own attributes are not touched.
//
// The source's facts (length and modification time on its open descriptor) are looked at before
// and after the copy. When they moved, or the reads ended before the length it had when opened,
// the copy still is the file when what was read is as long as the file tells after the copy and
// its modification time did not move: only the length told before the copy was not the file's
// (a FUSE or network file system that had not settled it yet). Else the copy is dropped and,
// after kSettleMs, made once more from the start, with the facts looked at anew: a file that a
// caching network mount (rclone's --vfs-cache-mode writes) gave the time of its upload while it
// was read, or one saved once during its copy, is copied as it stands then.
//
// Yields the attributes that the target refused, which are no failure. Fails (the temporary file
// is then removed, an old target stays) when the copy cannot be made, with the system's error
// number, or with kChangedWhileCopied when the second copy too found the facts moved, or its
// reads ended early, as above: a source that is being written to, a file cut short, or one of a
// FUSE or network file system that gives less than it tells; running out of memory fails with
// ENOMEM. Never throws.
Result<RefusedAttributes> CopyOpenFileAt(const UniqueFd& source, int folder_fd,
                                         const std::string& name, ExistingTarget existing,
                                         const std::optional<FileStat>& scanned = std::nullopt,
                                         CloneRefusals* clone_refusals = nullptr,
                                         SourceModes modes = SourceModes::kKept,
                                         off_t write_back_from = kWriteBackAheadFrom);

// CopyOpenFileAt of the file at `source` (links followed) into the folder part of `target` (the
// working folder when it has none), for the program's own files: links in that folder's path are
// followed when they belong to root or the running user, and a link of another user fails the
// copy with kLinkOfAnotherUser before anything is written (FollowTrustedLinks); a link at `target`
// itself is replaced, as CopyOpenFileAt replaces one. Attributes that the target refuses are no
// failure. A failure to open that folder names it.
Status CopyFile(const std::string& source, const std::string& target, ExistingTarget existing);

// Whether `name` (a file name without folder) is the temporary name that TempFile gives a file:
// ".korvisto-" followed by six letters or digits and ".tmp". A copy that was cut off (the program
// killed, the machine down) leaves such a file behind, never a torn target. The name is reserved:
// runs never take a file of this name for one of the user's.
bool IsCopyTempName(const std::string& name);

// A fresh temporary name of that shape, chosen at random, for an entry made beside its place.
std::string CopyTempName();

// A new, empty file in the folder open at `folder_fd`, which must outlive it, open for reading and
// writing: unnamed (O_TMPFILE) where the file system can make such files, so that a copy cut off by
// a kill leaves nothing behind, with the permission bits `unnamed_mode` (less the umask), as no
// other user can reach it before it is named; else with mode 0600 under a temporary name
// (IsCopyTempName), which the next run that writes into the folder removes. It is gone when the
// object goes out of scope unless MoveTo gave it its final name.
class TempFile {
 public:
  explicit TempFile(int folder_fd, mode_t unnamed_mode = 0600);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Ok when the file was created, else why it was not.
  const Status& status() const { return status_; }
  int fd() const { return fd_.get(); }
  // Closes the file (a write error that the file system reports only at the close fails it) and
  // gives it the name `name` in its folder: replacing what is there (kReplace), or failing with
  // EEXIST when something is (kKeep; atomically where the file system can refuse an existing
  // name, by a look just before the rename where it has neither such a rename nor hard links,
  // LinkRefused: FAT, exFAT, an rclone mount).
  Status MoveTo(const std::string& name, ExistingTarget existing);

 private:
  // Whether an unnamed file can be given a name here: by a link to /proc/self/fd.
  static bool CanLinkByDescriptor();
  // Links the unnamed file as `name` in its folder (EEXIST when the name is taken).
  Status LinkUnnamed(const std::string& name);
  // Links the unnamed file under a free temporary name, which name_ then holds.
  Status NameUnnamed();
  Status MoveUnnamedTo(const std::string& name, ExistingTarget existing);
  // Renames the file named name_ to `name`, as MoveTo says.
  Status RenameTo(const std::string& name, ExistingTarget existing);

  int folder_fd_;
  std::string name_;  // empty while the file is unnamed
  UniqueFd fd_;
  Status status_ = Status::Ok();
};

}  // namespace korvisto
