// An Os for tests that makes a chosen system call fail, so that failures no root trick can
// provoke (a full disk, a failing fsync or rename) are testable on real folders.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/platform/os.h"

namespace korvisto::testing {

// The kinds of calls that FaultOs counts and can make fail, with the Os methods of each.
enum class OsCall {
  kOpen,        // OpenAt, Mkostemps
  kRead,        // Read, Pread
  kWrite,       // Write
  kFsync,       // Fsync
  kWriteBack,   // StartWriteBack
  kSyncfs,      // Syncfs
  kClose,       // Close
  kClone,       // Ficlone
  kCopyRange,   // CopyFileRange
  kRename,      // RenameAt2
  kLink,        // LinkAt
  kUnlink,      // UnlinkAt
  kMkdir,       // MkdirAt
  kStat,        // FstatAt
  kChmod,       // Fchmod, FchmodAt
  kChown,       // FchownAt
  kUtimens,     // Futimens, UtimensAt
  kLock,        // Flock
  kListFolder,  // FdOpenDir
  kReadFolder,  // ReadDir
};
inline constexpr size_t kOsCallKinds = static_cast<size_t>(OsCall::kReadFolder) + 1;

// Passes every call on to the Os that was current at its construction, except the call that a
// FailNth rule picks: that one returns failure (-1 or nullptr) with the rule's errno and has no
// effect, but for Close, which closes the descriptor all the same, as Linux does.
//
// A call's paths are the paths it names (for Mkostemps, the template as given); for a
// descriptor, the path it was opened under (only descriptors opened through this FaultOs are
// known); relative to a folder descriptor, the folder's path + "/" + the name. Fadvise, Lseek,
// Ftruncate, ReadlinkAt, Realpath, CloseDir and the clock are never counted nor failed.
//
// Counting is thread-safe. Set the rules before the calls under test start.
// Whether OpenAt makes unnamed files (O_TMPFILE). Without, it fails such an open with EOPNOTSUPP,
// uncounted, as a file system without unnamed files does: a copy's temporary file then has a name
// that a rule can pick.
enum class UnnamedFiles { kRefused, kMade };

class FaultOs : public OsWrapper {
 public:
  explicit FaultOs(UnnamedFiles unnamed = UnnamedFiles::kRefused);

  // Makes the `n`-th call (counting from 1) of `kind` fail with `error`, counting only calls
  // one of whose paths contains `path_part` (every call when it is empty). Replaces an earlier
  // rule for `kind` and restarts its count.
  void FailNth(OsCall kind, int n, int error, std::string path_part = {});
  // As FailNth, but the `n`-th call and every one after it fail: a disk that stays full or
  // read-only.
  void FailFrom(OsCall kind, int n, int error, std::string path_part = {});

  // How many calls of `kind` the rule for `kind` has counted (all calls when there is none).
  int Calls(OsCall kind) const;
  // How many calls of `kind` were made to fail (0 or 1 with FailNth).
  int Injected(OsCall kind) const;

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  int Mkostemps(char* path_template, int suffix_length, int flags) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fsync(int fd) override;
  int StartWriteBack(int fd) override;
  int Syncfs(int fd) override;
  int Close(int fd) override;
  int Ficlone(int dest_fd, int source_fd) override;
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset, size_t length,
                        unsigned flags) override;
  int RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                unsigned flags) override;
  int LinkAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
             int flags) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  int MkdirAt(int dir_fd, const char* path, mode_t mode) override;
  int FstatAt(int dir_fd, const char* path, struct stat* st, int flags) override;
  int Fchmod(int fd, mode_t mode) override;
  int FchmodAt(int dir_fd, const char* path, mode_t mode, int flags) override;
  int FchownAt(int dir_fd, const char* path, uid_t owner, gid_t group, int flags) override;
  int Futimens(int fd, const timespec times[2]) override;
  int UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) override;
  int Flock(int fd, int operation) override;
  DIR* FdOpenDir(int fd) override;
  dirent* ReadDir(DIR* dir) override;
  int CloseDir(DIR* dir) override;

 private:
  struct Rule {
    std::string path_part;
    int n = 0;          // 0: no call fails
    bool from = false;  // every call from the n-th on fails
    int error = 0;
    std::atomic<int> calls{0};
    std::atomic<int> injected{0};
  };

  // Counts the call and says whether it is to fail; if so, errno is set.
  bool Fails(OsCall kind, std::initializer_list<std::string_view> paths);
  // The path that `fd` was opened under; "" when unknown.
  std::string PathOf(int fd) const;
  // `path` as seen from `dir_fd` (AT_FDCWD or a descriptor opened here).
  std::string PathAt(int dir_fd, const char* path) const;
  void Remember(int fd, std::string path);
  void Forget(int fd);

  UnnamedFiles unnamed_;
  std::array<Rule, kOsCallKinds> rules_;
  mutable std::mutex mutex_;
  std::unordered_map<int, std::string> paths_;  // guarded by mutex_
};

}  // namespace korvisto::testing
