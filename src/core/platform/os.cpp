/*
 * Implements the two layers behind the Os interface and the switch between them. PosixOs hands
 * each call straight to the C library, with no retry, no check and no change to errno, so short
 * counts and EINTR reach the caller. OsWrapper sends each call to the Os it was given, so wrappers
 * can be stacked on one another. A process-wide atomic pointer names the Os in use: CurrentOs
 * reads it, and ScopedOs swaps it and puts it back.
 */
#include "core/platform/os.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace korvisto {

// `mode` is passed every time, but the kernel looks at it only when the flags can create a file
// (O_CREAT or O_TMPFILE).
int PosixOs::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return openat(dir_fd, path, flags, mode);
}

int PosixOs::Mkostemps(char* path_template, int suffix_length, int flags) {
  return mkostemps(path_template, suffix_length, flags);
}

// May return fewer bytes than asked for, and 0 at the end of the file; a caller that needs them
// all has to loop.
ssize_t PosixOs::Read(int fd, void* buffer, size_t size) { return read(fd, buffer, size); }

// Reads at `offset` and leaves the descriptor's own position where it was.
ssize_t PosixOs::Pread(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

// A count below `size` is no failure: the caller has to write the rest itself.
ssize_t PosixOs::Write(int fd, const void* data, size_t size) { return write(fd, data, size); }

int PosixOs::Fadvise(int fd, off_t offset, off_t length, int advice) {
  return posix_fadvise(fd, offset, length, advice);
}

int PosixOs::Fsync(int fd) { return fsync(fd); }

// Offset 0 with length 0 means from the start through to the end of the file. This gives no
// durability: neither metadata nor the drive's own cache is flushed, so Fsync or Syncfs is still
// needed for that.
int PosixOs::StartWriteBack(int fd) { return sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

int PosixOs::Syncfs(int fd) { return syncfs(fd); }

// On Linux the descriptor is released even when close fails with EINTR; a second call could close
// a descriptor that another thread has just been given.
int PosixOs::Close(int fd) { return close(fd); }

// The destination is the descriptor the ioctl acts on and the source is its argument, the reverse
// of CopyFileRange's order.
int PosixOs::Ficlone(int dest_fd, int source_fd) { return ioctl(dest_fd, FICLONE, source_fd); }

// With a null offset the descriptor's own position is used and moved on; otherwise the pointed-to
// offset is advanced. It may copy less than `length`.
ssize_t PosixOs::CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset,
                               size_t length, unsigned flags) {
  return copy_file_range(in_fd, in_offset, out_fd, out_offset, length, flags);
}

off_t PosixOs::Lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }

int PosixOs::Ftruncate(int fd, off_t length) { return ftruncate(fd, length); }

int PosixOs::RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                       unsigned flags) {
  return renameat2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int PosixOs::LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                    int flags) {
  return linkat(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

// Removes a folder only when `flags` holds AT_REMOVEDIR, and then only an empty one.
int PosixOs::UnlinkAt(int dir_fd, const char* path, int flags) {
  return unlinkat(dir_fd, path, flags);
}

int PosixOs::MkdirAt(int dir_fd, const char* path, mode_t mode) {
  return mkdirat(dir_fd, path, mode);
}

// The kernel adds no terminating zero and cuts a long text to `size` without an error, so a result
// equal to `size` may be incomplete.
ssize_t PosixOs::ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) {
  return readlinkat(dir_fd, path, buffer, size);
}

int PosixOs::SymlinkAt(const char* text, int dir_fd, const char* path) {
  return symlinkat(text, dir_fd, path);
}

char* PosixOs::Realpath(const char* path, char* resolved) { return realpath(path, resolved); }

int PosixOs::FstatAt(int dir_fd, const char* path, struct stat* st, int flags) {
  return fstatat(dir_fd, path, st, flags);
}

int PosixOs::Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) {
  return statx(dir_fd, path, flags, mask, st);
}

int PosixOs::Fchmod(int fd, mode_t mode) { return fchmod(fd, mode); }

int PosixOs::FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) {
  return fchmodat(dir_fd, path, mode, flags);
}

int PosixOs::FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) {
  return fchownat(dir_fd, path, owner, group, flags);
}

// A null `times` sets both times to now; UTIME_OMIT in a tv_nsec leaves that time alone.
int PosixOs::Futimens(int fd, const timespec times[2]) { return futimens(fd, times); }

int PosixOs::UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) {
  return utimensat(dir_fd, path, times, flags);
}

int PosixOs::Flock(int fd, int operation) { return flock(fd, operation); }

DIR* PosixOs::FdOpenDir(int fd) { return fdopendir(fd); }

// The end and a failure both give nullptr, so a caller sets errno to 0 beforehand to tell them
// apart. The entry may be overwritten by the next read of the same stream.
dirent* PosixOs::ReadDir(DIR* dir) { return readdir(dir); }

int PosixOs::CloseDir(DIR* dir) { return closedir(dir); }

int PosixOs::ClockGettime(clockid_t clock, timespec* now) { return clock_gettime(clock, now); }

// When a signal interrupts the sleep, `remaining` (if not null) receives the time left, with which
// the caller can go on.
int PosixOs::Nanosleep(const timespec* duration, timespec* remaining) {
  return nanosleep(duration, remaining);
}

// Like the forwards below, this is a virtual call on `target_`. One forward never goes through
// another, so overriding Fsync, for example, leaves Syncfs untouched.
int OsWrapper::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return target_.OpenAt(dir_fd, path, flags, mode);
}

int OsWrapper::Mkostemps(char* path_template, int suffix_length, int flags) {
  return target_.Mkostemps(path_template, suffix_length, flags);
}

ssize_t OsWrapper::Read(int fd, void* buffer, size_t size) {
  return target_.Read(fd, buffer, size);
}

ssize_t OsWrapper::Pread(int fd, void* buffer, size_t size, off_t offset) {
  return target_.Pread(fd, buffer, size, offset);
}

ssize_t OsWrapper::Write(int fd, const void* data, size_t size) {
  return target_.Write(fd, data, size);
}

int OsWrapper::StartWriteBack(int fd) { return target_.StartWriteBack(fd); }

int OsWrapper::Fadvise(int fd, off_t offset, off_t length, int advice) {
  return target_.Fadvise(fd, offset, length, advice);
}

int OsWrapper::Fsync(int fd) { return target_.Fsync(fd); }

int OsWrapper::Syncfs(int fd) { return target_.Syncfs(fd); }

int OsWrapper::Close(int fd) { return target_.Close(fd); }

int OsWrapper::Ficlone(int dest_fd, int source_fd) { return target_.Ficlone(dest_fd, source_fd); }

ssize_t OsWrapper::CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset,
                                 size_t length, unsigned flags) {
  return target_.CopyFileRange(in_fd, in_offset, out_fd, out_offset, length, flags);
}

off_t OsWrapper::Lseek(int fd, off_t offset, int whence) {
  return target_.Lseek(fd, offset, whence);
}

int OsWrapper::Ftruncate(int fd, off_t length) { return target_.Ftruncate(fd, length); }

int OsWrapper::RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                         unsigned flags) {
  return target_.RenameAt2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int OsWrapper::LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                      int flags) {
  return target_.LinkAt(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int OsWrapper::UnlinkAt(int dir_fd, const char* path, int flags) {
  return target_.UnlinkAt(dir_fd, path, flags);
}

int OsWrapper::MkdirAt(int dir_fd, const char* path, mode_t mode) {
  return target_.MkdirAt(dir_fd, path, mode);
}

ssize_t OsWrapper::ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) {
  return target_.ReadlinkAt(dir_fd, path, buffer, size);
}

int OsWrapper::SymlinkAt(const char* text, int dir_fd, const char* path) {
  return target_.SymlinkAt(text, dir_fd, path);
}

char* OsWrapper::Realpath(const char* path, char* resolved) {
  return target_.Realpath(path, resolved);
}

int OsWrapper::FstatAt(int dir_fd, const char* path, struct stat* st, int flags) {
  return target_.FstatAt(dir_fd, path, st, flags);
}

int OsWrapper::Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) {
  return target_.Statx(dir_fd, path, flags, mask, st);
}

int OsWrapper::Fchmod(int fd, mode_t mode) { return target_.Fchmod(fd, mode); }

int OsWrapper::FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) {
  return target_.FchmodAt(dir_fd, path, mode, flags);
}

int OsWrapper::FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) {
  return target_.FchownAt(dir_fd, path, owner, group, flags);
}

int OsWrapper::Futimens(int fd, const timespec times[2]) { return target_.Futimens(fd, times); }

int OsWrapper::UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) {
  return target_.UtimensAt(dir_fd, path, times, flags);
}

int OsWrapper::Flock(int fd, int operation) { return target_.Flock(fd, operation); }

DIR* OsWrapper::FdOpenDir(int fd) { return target_.FdOpenDir(fd); }

dirent* OsWrapper::ReadDir(DIR* dir) { return target_.ReadDir(dir); }

int OsWrapper::CloseDir(DIR* dir) { return target_.CloseDir(dir); }

int OsWrapper::ClockGettime(clockid_t clock, timespec* now) {
  return target_.ClockGettime(clock, now);
}

int OsWrapper::Nanosleep(const timespec* duration, timespec* remaining) {
  return target_.Nanosleep(duration, remaining);
}

namespace {

// Constant-initialised, so that a call made during another unit's static initialisation finds
// the system already in place.
constinit PosixOs posix_os;
// Does not own what it points to: an Os installed here must live until it is replaced.
constinit std::atomic<Os*> current_os{&posix_os};

}  // namespace

// The acquire pairs with the release in ScopedOs, so a thread that sees a new pointer also sees
// the object as it was built before being installed. The reference itself does not follow later
// swaps.
Os& CurrentOs() { return *current_os.load(std::memory_order_acquire); }

// The exchange installs the new Os and fetches the old one in a single step. Scopes may nest if
// they end in reverse order: with A and then B installed, B's end restores A, and A's end restores
// what came before.
ScopedOs::ScopedOs(Os& os) : previous_(current_os.exchange(&os, std::memory_order_acq_rel)) {}

// Stores the saved pointer without looking at the current one, so ending an outer scope first
// would let the inner one reinstall an Os whose scope is over.
ScopedOs::~ScopedOs() { current_os.store(previous_, std::memory_order_release); }

}  // namespace korvisto
