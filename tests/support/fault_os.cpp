/*
 * Passes each file system call on to the Os it wraps, unless a rule set by the test makes the call
 * fail with a chosen errno. There is one rule for each kind of call, and it can be limited to
 * paths containing a given text. Calls that take only a descriptor are matched through a map from
 * descriptors to paths, filled when a file is opened and cleared when it is closed. A mutex guards
 * that map.
 */
#include "support/fault_os.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace korvisto::testing {

// The Os wrapped is the one current at construction, so a FaultOs built while another Os is
// installed sits on top of it.
FaultOs::FaultOs(UnnamedFiles unnamed) : OsWrapper(CurrentOs()), unnamed_(unnamed) {}

// Replaces the earlier rule for `kind` and restarts both counts, so `n` counts from this call on,
// starting at 1. With n at 0 nothing fails, but matching calls are still counted.
void FaultOs::FailNth(OsCall kind, int n, int error, std::string path_part) {
  Rule& rule = rules_[static_cast<size_t>(kind)];
  rule.path_part = std::move(path_part);
  rule.n = n;
  rule.from = false;
  rule.error = error;
  rule.calls = 0;
  rule.injected = 0;
}

void FaultOs::FailFrom(OsCall kind, int n, int error, std::string path_part) {
  FailNth(kind, n, error, std::move(path_part));
  // Set after FailNth, which resets it to false.
  rules_[static_cast<size_t>(kind)].from = true;
}

// Counts the calls that matched the rule's path_part, the failed ones included.
int FaultOs::Calls(OsCall kind) const { return rules_[static_cast<size_t>(kind)].calls; }

int FaultOs::Injected(OsCall kind) const { return rules_[static_cast<size_t>(kind)].injected; }

bool FaultOs::Fails(OsCall kind, std::initializer_list<std::string_view> paths) {
  Rule& rule = rules_[static_cast<size_t>(kind)];
  // One matching path is enough, and a call with none is not counted. An empty path_part matches
  // every call.
  if (!rule.path_part.empty() && std::none_of(paths.begin(), paths.end(), [&](auto path) {
        return path.find(rule.path_part) != std::string_view::npos;
      })) {
    return false;
  }
  const int call = ++rule.calls;
  // With n at 2, a FailNth rule fails call 2 alone, while a FailFrom rule lets call 1 through and
  // fails 2, 3 and all later ones.
  if (rule.n == 0 || (rule.from ? call < rule.n : call != rule.n)) return false;
  ++rule.injected;
  errno = rule.error;
  return true;
}

// Returns a copy, since another thread may change the map once the lock is released. An unknown
// descriptor gives an empty path, which only a rule without path_part matches.
std::string FaultOs::PathOf(int fd) const {
  const std::lock_guard lock(mutex_);
  const auto found = paths_.find(fd);
  return found == paths_.end() ? std::string() : found->second;
}

std::string FaultOs::PathAt(int dir_fd, const char* path) const {
  if (dir_fd == AT_FDCWD || path[0] == '/') return path;
  // An empty path names the descriptor itself, as with AT_EMPTY_PATH.
  if (path[0] == '\0') return PathOf(dir_fd);
  return PathOf(dir_fd) + "/" + path;
}

void FaultOs::Remember(int fd, std::string path) {
  const std::lock_guard lock(mutex_);
  paths_[fd] = std::move(path);
}

void FaultOs::Forget(int fd) {
  const std::lock_guard lock(mutex_);
  paths_.erase(fd);
}

int FaultOs::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  // O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared; otherwise opening a
  // plain folder would be refused too. This refusal comes before the rule and is not counted as an
  // open.
  if (unnamed_ == UnnamedFiles::kRefused && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  std::string full = PathAt(dir_fd, path);
  if (Fails(OsCall::kOpen, {full})) return -1;
  const int fd = OsWrapper::OpenAt(dir_fd, path, flags, mode);
  if (fd >= 0) Remember(fd, std::move(full));
  return fd;
}

int FaultOs::Mkostemps(char* path_template, int suffix_length, int flags) {
  // The rule sees the template before its placeholder is filled in; the path remembered below is
  // the finished name.
  if (Fails(OsCall::kOpen, {path_template})) return -1;
  const int fd = OsWrapper::Mkostemps(path_template, suffix_length, flags);
  if (fd >= 0) Remember(fd, path_template);
  return fd;
}

ssize_t FaultOs::Read(int fd, void* buffer, size_t size) {
  if (Fails(OsCall::kRead, {PathOf(fd)})) return -1;
  return OsWrapper::Read(fd, buffer, size);
}

// Shares its rule and count with Read: one Read followed by one Pread makes two kRead calls.
ssize_t FaultOs::Pread(int fd, void* buffer, size_t size, off_t offset) {
  if (Fails(OsCall::kRead, {PathOf(fd)})) return -1;
  return OsWrapper::Pread(fd, buffer, size, offset);
}

ssize_t FaultOs::Write(int fd, const void* data, size_t size) {
  if (Fails(OsCall::kWrite, {PathOf(fd)})) return -1;
  return OsWrapper::Write(fd, data, size);
}

int FaultOs::Fsync(int fd) {
  if (Fails(OsCall::kFsync, {PathOf(fd)})) return -1;
  return OsWrapper::Fsync(fd);
}

int FaultOs::StartWriteBack(int fd) {
  if (Fails(OsCall::kWriteBack, {PathOf(fd)})) return -1;
  return OsWrapper::StartWriteBack(fd);
}

int FaultOs::Syncfs(int fd) {
  if (Fails(OsCall::kSyncfs, {PathOf(fd)})) return -1;
  return OsWrapper::Syncfs(fd);
}

int FaultOs::Close(int fd) {
  const bool fails = Fails(OsCall::kClose, {PathOf(fd)});
  // Kept because the real close below may change errno.
  const int error = errno;
  // Forgotten before the real close: once closed, the number may be reused by another thread's
  // open, whose path would then be erased.
  Forget(fd);
  // The descriptor is closed even when a failure is to be reported, so an injected error leaks
  // nothing.
  const int result = OsWrapper::Close(fd);
  if (!fails) return result;
  errno = error;
  return -1;
}

// Both files are offered to the rule, so path_part may name either the source or the destination.
// The call still counts once.
int FaultOs::Ficlone(int dest_fd, int source_fd) {
  if (Fails(OsCall::kClone, {PathOf(dest_fd), PathOf(source_fd)})) return -1;
  return OsWrapper::Ficlone(dest_fd, source_fd);
}

ssize_t FaultOs::CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset,
                               size_t length, unsigned flags) {
  if (Fails(OsCall::kCopyRange, {PathOf(in_fd), PathOf(out_fd)})) return -1;
  return OsWrapper::CopyFileRange(in_fd, in_offset, out_fd, out_offset, length, flags);
}

int FaultOs::RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                       unsigned flags) {
  if (Fails(OsCall::kRename, {PathAt(old_dir_fd, old_path), PathAt(new_dir_fd, new_path)})) {
    return -1;
  }
  return OsWrapper::RenameAt2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int FaultOs::LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                    int flags) {
  if (Fails(OsCall::kLink, {PathAt(old_dir_fd, old_path), PathAt(new_dir_fd, new_path)})) {
    return -1;
  }
  return OsWrapper::LinkAt(old_dir_fd, old_path, new_dir_fd, new_path, flags);
}

int FaultOs::UnlinkAt(int dir_fd, const char* path, int flags) {
  if (Fails(OsCall::kUnlink, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::UnlinkAt(dir_fd, path, flags);
}

int FaultOs::MkdirAt(int dir_fd, const char* path, mode_t mode) {
  if (Fails(OsCall::kMkdir, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::MkdirAt(dir_fd, path, mode);
}

int FaultOs::FstatAt(int dir_fd, const char* path, struct stat* st, int flags) {
  if (Fails(OsCall::kStat, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::FstatAt(dir_fd, path, st, flags);
}

int FaultOs::Fchmod(int fd, mode_t mode) {
  if (Fails(OsCall::kChmod, {PathOf(fd)})) return -1;
  return OsWrapper::Fchmod(fd, mode);
}

int FaultOs::FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) {
  if (Fails(OsCall::kChmod, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::FchmodAt(dir_fd, path, mode, flags);
}

int FaultOs::FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) {
  if (Fails(OsCall::kChown, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::FchownAt(dir_fd, path, owner, group, flags);
}

int FaultOs::Futimens(int fd, const timespec times[2]) {
  if (Fails(OsCall::kUtimens, {PathOf(fd)})) return -1;
  return OsWrapper::Futimens(fd, times);
}

// Shares the kUtimens rule with Futimens, so times set by descriptor and by path are counted
// together.
int FaultOs::UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) {
  if (Fails(OsCall::kUtimens, {PathAt(dir_fd, path)})) return -1;
  return OsWrapper::UtimensAt(dir_fd, path, times, flags);
}

int FaultOs::Flock(int fd, int operation) {
  if (Fails(OsCall::kLock, {PathOf(fd)})) return -1;
  return OsWrapper::Flock(fd, operation);
}

DIR* FaultOs::FdOpenDir(int fd) {
  // The stream reads through `fd`, whose path is remembered from its OpenAt.
  if (Fails(OsCall::kListFolder, {PathOf(fd)})) return nullptr;
  return OsWrapper::FdOpenDir(fd);
}

dirent* FaultOs::ReadDir(DIR* dir) {
  // A null result also marks the end of the folder, so a caller must clear errno beforehand to
  // tell the two apart. The read that finds the end counts as a call too.
  if (Fails(OsCall::kReadFolder, {PathOf(dirfd(dir))})) return nullptr;
  return OsWrapper::ReadDir(dir);
}

int FaultOs::CloseDir(DIR* dir) {
  // The descriptor must be asked for while the stream is still open. Closing the stream closes it
  // without passing through Close, so its path is dropped here.
  Forget(dirfd(dir));
  return OsWrapper::CloseDir(dir);
}

}  // namespace korvisto::testing
