// The operating system calls that the safety of files depends on, behind one interface, so that
// a test can put a wrapper in between that makes a chosen call fail.
//
// Every method mirrors one POSIX or Linux call: same arguments, same result, -1 (or nullptr) and
// errno on failure. Where a call has a path form and a folder-relative form, only the general
// "at" form is here; the path form is the "at" form with AT_FDCWD (open = OpenAt(AT_FDCWD, ...),
// lstat = FstatAt(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW), fstat = FstatAt(fd, "", st,
// AT_EMPTY_PATH), rename = RenameAt2(AT_FDCWD, old, AT_FDCWD, new, 0)).
//
// Only code in core/platform calls the operating system, and it does so through CurrentOs().
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

namespace korvisto {

class Os {
 public:
  virtual ~Os() = default;

  // Files and descriptors.
  virtual int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) = 0;
  // mkostemps(3): creates a new file under `path_template`, whose six "X" before the last
  // `suffix_length` characters it replaces, and opens it.
  virtual int Mkostemps(char* path_template, int suffix_length, int flags) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  // posix_fadvise(2): returns the error number itself, 0 on success.
  virtual int Fadvise(int fd, off_t offset, off_t length, int advice) = 0;
  virtual int Fsync(int fd) = 0;
  // sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE): starts writing the file's dirty pages to
  // the disk, without waiting.
  virtual int StartWriteBack(int fd) = 0;
  virtual int Syncfs(int fd) = 0;
  virtual int Close(int fd) = 0;
  // ioctl(dest_fd, FICLONE, source_fd): shares the source's blocks with the destination.
  virtual int Ficlone(int dest_fd, int source_fd) = 0;
  virtual ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset,
                                size_t length, unsigned flags) = 0;
  // lseek(2); with SEEK_DATA and SEEK_HOLE it finds the data of a sparse file.
  virtual off_t Lseek(int fd, off_t offset, int whence) = 0;
  virtual int Ftruncate(int fd, off_t length) = 0;

  // Names in folders.
  virtual int RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                        unsigned flags) = 0;
  virtual int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                     int flags) = 0;
  virtual int UnlinkAt(int dir_fd, const char* path, int flags) = 0;
  virtual int MkdirAt(int dir_fd, const char* path, mode_t mode) = 0;
  virtual ssize_t ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) = 0;
  virtual int SymlinkAt(const char* text, int dir_fd, const char* path) = 0;
  // realpath(3): with `resolved` null, the result is allocated with malloc.
  virtual char* Realpath(const char* path, char* resolved) = 0;

  // Attributes.
  virtual int FstatAt(int dir_fd, const char* path, struct stat* st, int flags) = 0;
  // statx(2): also the times that stat(2) does not give, such as a file's birth.
  virtual int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) = 0;
  virtual int FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) = 0;
  virtual int Futimens(int fd, const timespec times[2]) = 0;
  virtual int UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) = 0;

  // flock(2): an advisory lock on the open file, released when its last descriptor is closed.
  virtual int Flock(int fd, int operation) = 0;

  // Folder listing. FdOpenDir takes over `fd` (a folder opened with OpenAt): CloseDir closes it.
  // ReadDir returns nullptr at the end with errno unchanged, and nullptr with errno set on
  // failure. Distinct streams may be read on distinct threads.
  virtual DIR* FdOpenDir(int fd) = 0;
  virtual dirent* ReadDir(DIR* dir) = 0;
  virtual int CloseDir(DIR* dir) = 0;

  // Time.
  virtual int ClockGettime(clockid_t clock, timespec* now) = 0;
  virtual int Nanosleep(const timespec* duration, timespec* remaining) = 0;
};

// The operating system itself.
class PosixOs : public Os {
 public:
  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  int Mkostemps(char* path_template, int suffix_length, int flags) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fadvise(int fd, off_t offset, off_t length, int advice) override;
  int Fsync(int fd) override;
  int StartWriteBack(int fd) override;
  int Syncfs(int fd) override;
  int Close(int fd) override;
  int Ficlone(int dest_fd, int source_fd) override;
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset, size_t length,
                        unsigned flags) override;
  off_t Lseek(int fd, off_t offset, int whence) override;
  int Ftruncate(int fd, off_t length) override;
  int RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                unsigned flags) override;
  int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
             int flags) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  int MkdirAt(int dir_fd, const char* path, mode_t mode) override;
  ssize_t ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) override;
  int SymlinkAt(const char* text, int dir_fd, const char* path) override;
  char* Realpath(const char* path, char* resolved) override;
  int FstatAt(int dir_fd, const char* path, struct stat* st, int flags) override;
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) override;
  int Fchmod(int fd, mode_t mode) override;
  int FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) override;
  int FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) override;
  int Futimens(int fd, const timespec times[2]) override;
  int UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) override;
  int Flock(int fd, int operation) override;
  DIR* FdOpenDir(int fd) override;
  dirent* ReadDir(DIR* dir) override;
  int CloseDir(DIR* dir) override;
  int ClockGettime(clockid_t clock, timespec* now) override;
  int Nanosleep(const timespec* duration, timespec* remaining) override;
};

// Passes every call on to another Os (which must outlive it), so that a subclass overrides only
// the calls it is about.
class OsWrapper : public Os {
 public:
  explicit OsWrapper(Os& target) : target_(target) {}

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  int Mkostemps(char* path_template, int suffix_length, int flags) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fadvise(int fd, off_t offset, off_t length, int advice) override;
  int Fsync(int fd) override;
  int StartWriteBack(int fd) override;
  int Syncfs(int fd) override;
  int Close(int fd) override;
  int Ficlone(int dest_fd, int source_fd) override;
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset, size_t length,
                        unsigned flags) override;
  off_t Lseek(int fd, off_t offset, int whence) override;
  int Ftruncate(int fd, off_t length) override;
  int RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                unsigned flags) override;
  int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
             int flags) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  int MkdirAt(int dir_fd, const char* path, mode_t mode) override;
  ssize_t ReadlinkAt(int dir_fd, const char* path, char* buffer, size_t size) override;
  int SymlinkAt(const char* text, int dir_fd, const char* path) override;
  char* Realpath(const char* path, char* resolved) override;
  int FstatAt(int dir_fd, const char* path, struct stat* st, int flags) override;
  int Statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) override;
  int Fchmod(int fd, mode_t mode) override;
  int FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) override;
  int FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) override;
  int Futimens(int fd, const timespec times[2]) override;
  int UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) override;
  int Flock(int fd, int operation) override;
  DIR* FdOpenDir(int fd) override;
  dirent* ReadDir(DIR* dir) override;
  int CloseDir(DIR* dir) override;
  int ClockGettime(clockid_t clock, timespec* now) override;
  int Nanosleep(const timespec* duration, timespec* remaining) override;

 private:
  Os& target_;
};

// The Os that the program's calls go to: a PosixOs unless a ScopedOs is in place. One atomic
// load; safe to call from any thread.
Os& CurrentOs();

// Makes `os` the current Os for the object's lifetime and then restores the previous one. Meant
// for tests: install it before, and remove it after, any thread that calls the Os runs.
class ScopedOs {
 public:
  explicit ScopedOs(Os& os);
  ~ScopedOs();
  ScopedOs(const ScopedOs&) = delete;
  ScopedOs& operator=(const ScopedOs&) = delete;

 private:
  Os* previous_;
};

}  // namespace korvisto
