#include "core/platform/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <string_view>

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/long_path.h"
#include "core/platform/os.h"
#include "core/platform/trusted_links.h"

namespace korvisto {

namespace {

constexpr std::string_view kTempPrefix = ".korvisto-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempRandomLength = 6;
constexpr std::string_view kTempAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTempAttempts = 100;

constexpr size_t kRangeChunk = size_t{1} << 30;
constexpr size_t kBufferSize = size_t{1} << 20;

std::string RandomTempName() {
  thread_local std::mt19937_64 random(std::random_device{}());
  std::uniform_int_distribution<size_t> pick(0, kTempAlphabet.size() - 1);
  std::string name(kTempPrefix);
  for (size_t i = 0; i < kTempRandomLength; ++i) name += kTempAlphabet[pick(random)];
  name += kTempSuffix;
  return name;
}

// A copy of `length` bytes (kToEnd: of whatever the source holds) whose source ended first: the
// file was cut short meanwhile, or its file system (FUSE, a network share) gave less than it
// told. The copy holds what was read; whether that is the file, the looks after it tell
// (CopyOnce). Only this failure of the content's copy has the kind kChangedWhileCopied.
constexpr uint64_t kToEnd = UINT64_MAX;
Status EndedEarly(uint64_t length) {
  if (length == kToEnd) return Status::Ok();
  return Failure::Own(Failure::Kind::kChangedWhileCopied);
}

// Copies `length` bytes from the current offsets by reading and writing; fails when the source
// ends first (EndedEarly).
Status CopyByReadWrite(int source, int target, uint64_t length) {
  // One buffer per thread: the fallback serves every file of a backup to another file system.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  while (length > 0) {
    const ssize_t got = CurrentOs().Read(
        source, buffer.get(), static_cast<size_t>(std::min<uint64_t>(length, kBufferSize)));
    if (got == 0) return EndedEarly(length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure::System(errno);
    }
    const Status written = WriteAll(target, {buffer.get(), static_cast<size_t>(got)});
    if (!written.ok()) return written;
    if (length != kToEnd) length -= static_cast<uint64_t>(got);
  }
  return Status::Ok();
}

// Errors with which the kernel or a file system declines in-kernel copying between these two
// files at all; reading and writing still works.
bool CopyRangeUnsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

// Errors with which FICLONE says that these two file systems share no blocks at all.
bool CloneRefused(int error) { return error == EXDEV || error == EOPNOTSUPP || error == EINVAL; }

// Copies `length` bytes (or kToEnd) from the current offsets: in the kernel where the two file
// systems allow it, else by reading and writing. Fails when the source ends first (EndedEarly).
Status CopyStream(int source, int target, uint64_t length) {
  Os& os = CurrentOs();
  bool started = false;
  while (length > 0) {
    const ssize_t copied =
        os.CopyFileRange(source, nullptr, target, nullptr,
                         static_cast<size_t>(std::min<uint64_t>(length, kRangeChunk)), 0);
    if (copied == 0) return EndedEarly(length);
    if (copied > 0) {
      started = true;
      if (length != kToEnd) length -= static_cast<uint64_t>(copied);
      continue;
    }
    if (errno == EINTR) continue;
    if (!started && CopyRangeUnsupported(errno)) return CopyByReadWrite(source, target, length);
    return Failure::System(errno);
  }
  return Status::Ok();
}

// Whether the file has holes: fewer blocks than its length needs (st_blocks counts 512 bytes).
bool HasHoles(const struct stat& st) { return st.st_blocks * 512 < st.st_size; }

// Copies the data ranges of the sparse file `source` (of `length` bytes when looked at) each to
// its own offset and gives the target that length, so that the holes between stay holes where the
// target's file system has them; elsewhere they read as the zeros they stand for. A file system
// that cannot tell data from holes has the whole file copied.
Status CopyDataRanges(int source, int target, off_t length) {
  Os& os = CurrentOs();
  for (off_t offset = 0; offset < length;) {
    const off_t data = os.Lseek(source, offset, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      if (offset == 0 && errno == EINVAL) return CopyStream(source, target, kToEnd);
      return Failure::System(errno);
    }
    const off_t hole = os.Lseek(source, data, SEEK_HOLE);
    if (hole < 0 || os.Lseek(source, data, SEEK_SET) < 0 || os.Lseek(target, data, SEEK_SET) < 0) {
      return Failure::System(errno);
    }
    const Status copied = CopyStream(source, target, static_cast<uint64_t>(hole - data));
    if (!copied.ok()) {
      return copied;
    }
    offset = hole;
  }
  return StatusFromErrno(os.Ftruncate(target, length) == 0);
}

// Copies the content of `source` (as `st` tells it) from its start, cloning unless
// `clone_refusals` says that the source's file system is refused, and keeping holes. Copies the
// length as looked at (a file of length 0 to its end, however long it is by then).
Status CopyContent(int source, int target, const struct stat& st, CloneRefusals* clone_refusals) {
  Os& os = CurrentOs();
  if (!clone_refusals || !clone_refusals->Refused(st.st_dev)) {
    if (os.Ficlone(target, source) == 0) return Status::Ok();
    if (clone_refusals && CloneRefused(errno)) clone_refusals->Note(st.st_dev);
  }
  if (HasHoles(st)) return CopyDataRanges(source, target, st.st_size);
  // The length looked at ends the copy without a last call that finds the end; a file that grew
  // meanwhile fails the look after the copy. A file that tells no length (as those of /proc do)
  // is read to its end.
  return CopyStream(source, target, st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : kToEnd);
}

// Runs `call` (a system call returning 0 or -1); a refusal is noted in `refused_error` and is no
// failure.
template <typename Call>
Status Attribute(int& refused_error, const Call& call) {
  if (call() == 0) return Status::Ok();
  if (!IsRefusal(errno)) return Failure::System(errno);
  refused_error = errno;
  return Status::Ok();
}

// Gives the temporary copy the source's owner and group, then its mode, then its times; an owner
// or mode that the copy already has is not set again.
Status CarryAttributes(int fd, const struct stat& source, RefusedAttributes& refused) {
  Os& os = CurrentOs();
  struct stat made {};
  const bool looked = os.FstatAt(fd, "", &made, AT_EMPTY_PATH) == 0;
  const auto owned_by_source = [&] {
    return made.st_uid == source.st_uid && made.st_gid == source.st_gid;
  };
  // The owner first: a change of owner clears set-ID bits, and a set-ID copy must never belong
  // to anyone but the source's owner.
  if (!looked || !owned_by_source()) {
    const Status owned = Attribute(refused.owner, [&] {
      return os.FchownAt(fd, "", source.st_uid, source.st_gid, AT_EMPTY_PATH);
    });
    if (!owned.ok()) {
      return owned;
    }
    // Some file systems (exFAT) take a change of owner that they cannot store without a word.
    if (refused.owner == 0 && os.FstatAt(fd, "", &made, AT_EMPTY_PATH) == 0 && !owned_by_source()) {
      refused.owner = EOPNOTSUPP;
    }
  }
  mode_t mode = source.st_mode & 07777;
  if (refused.owner != 0) mode &= ~mode_t{S_ISUID | S_ISGID};
  // A change of owner leaves the permission bits as they are but for the set-ID bits.
  const mode_t made_mode = made.st_mode & 07777 & ~mode_t{S_ISUID | S_ISGID};
  if (!looked || made_mode != mode) {
    const Status moded = Attribute(refused.permissions, [&] { return os.Fchmod(fd, mode); });
    if (!moded.ok()) {
      return moded;
    }
  }
  const timespec times[2] = {source.st_atim, source.st_mtim};
  return Attribute(refused.times, [&] { return os.Futimens(fd, times); });
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameLengthAndTime(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim);
}

// Copies the content of the source open at `in` (its facts `before`, looked at when the copy
// began) from its current offset into the temporary file `temp`. Yields whether the copy is the
// file (CopyOpenFileAt): its facts held, or only the length told before it was not the file's,
// since what was read is as long as the file tells now and its modification time is as it was.
// Fails with the system's error when the content cannot be copied.
Result<bool> CopyOnce(int in, const TempFile& temp, const struct stat& before,
                      CloneRefusals* clone_refusals, off_t write_back_from) {
  Os& os = CurrentOs();
  // No fsync: the rename alone keeps a torn file from ever carrying the target's name, and the
  // run ends with one syncfs of the target instead of one sync per file. The writing back of a
  // file of `write_back_from` bytes or more starts now, beside the copying, so that the syncfs
  // finds little left to wait for (kWriteBackAheadFrom).
  const Status copied = CopyContent(in, temp.fd(), before, clone_refusals);
  if (before.st_size >= write_back_from) os.StartWriteBack(temp.fd());
  if (!copied.ok() && copied.failure().kind != Failure::Kind::kChangedWhileCopied) {
    return copied.failure();
  }
  const bool ended_early = !copied.ok();
  struct stat after;
  if (os.FstatAt(in, "", &after, AT_EMPTY_PATH) != 0) return Failure::System(errno);
  if (!ended_early && SameLengthAndTime(before, after)) return true;
  if (!SameTime(before.st_mtim, after.st_mtim)) return false;
  // What was read is what the temporary file holds (holes of a sparse copy included).
  struct stat read;
  if (os.FstatAt(temp.fd(), "", &read, AT_EMPTY_PATH) != 0) return Failure::System(errno);
  return read.st_size == after.st_size;
}

// The permission bits that SourceModes::kGuessed gives a copy of the file open at `fd`.
mode_t GuessedMode(int fd) {
  std::array<char, 4> start{};
  const ssize_t got = CurrentOs().Pread(fd, start.data(), start.size(), 0);
  const std::string_view begins(start.data(), got > 0 ? static_cast<size_t>(got) : 0);
  const bool program = begins.starts_with("#!") || begins.starts_with(
                                                       "\x7f"
                                                       "ELF");
  return (program ? 0777 : 0666) & ~ProcessUmask();
}

Result<RefusedAttributes> CopyOpenOrFail(const UniqueFd& in, int folder_fd, const std::string& name,
                                         ExistingTarget existing,
                                         const std::optional<FileStat>& scanned,
                                         CloneRefusals* clone_refusals, SourceModes modes,
                                         off_t write_back_from) {
  Os& os = CurrentOs();
  struct stat before;
  if (os.FstatAt(in.get(), "", &before, AT_EMPTY_PATH) != 0) return Failure::System(errno);
  if (scanned && (before.st_dev != scanned->device || before.st_ino != scanned->inode)) {
    return Failure::Own(Failure::Kind::kChangedWhileCopied);
  }
  if (!S_ISREG(before.st_mode)) return Failure::System(S_ISDIR(before.st_mode) ? EISDIR : EINVAL);

  constexpr int kAttempts = 2;
  for (int attempt = 1;; ++attempt) {
    {  // the temporary file of a copy that is dropped goes before the wait
      // Made with the source's permission bits, which then often need no change of their own.
      TempFile temp(folder_fd, before.st_mode & 0777);
      if (!temp.status().ok()) return temp.status().failure();
      const Result<bool> settled =
          CopyOnce(in.get(), temp, before, clone_refusals, write_back_from);
      if (!settled) return settled.failure();
      if (*settled) {
        if (modes == SourceModes::kGuessed) {
          before.st_mode = (before.st_mode & S_IFMT) | GuessedMode(in.get());
        }
        RefusedAttributes refused;
        if (Status carried = CarryAttributes(temp.fd(), before, refused); !carried.ok()) {
          return carried.failure();
        }
        if (Status moved = temp.MoveTo(name, existing); !moved.ok()) return moved.failure();
        return refused;
      }
    }
    if (attempt == kAttempts) return Failure::Own(Failure::Kind::kChangedWhileCopied);
    SleepMs(kSettleMs);
    if (os.Lseek(in.get(), 0, SEEK_SET) != 0 ||
        os.FstatAt(in.get(), "", &before, AT_EMPTY_PATH) != 0) {
      return Failure::System(errno);
    }
  }
}

}  // namespace

Result<UniqueFd> OpenSourceFile(const std::string& path, Links links) {
  // O_NONBLOCK keeps a FIFO at the source's place from blocking the open; regular files
  // ignore it.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  const PathAt at(path);
  if (!at.status().ok()) return at.status().failure();
  Os& os = CurrentOs();
  UniqueFd in(os.OpenAt(at.dir_fd(), at.name(), kFlags | O_NOFOLLOW, 0));
  if (in.get() < 0 && errno == ELOOP && links == Links::kFollow) {
    in = UniqueFd(os.OpenAt(at.dir_fd(), at.name(), kFlags, 0));
  }
  if (in.get() < 0) return Failure::System(errno);
  return in;
}

TempFile::TempFile(int folder_fd, mode_t unnamed_mode) : folder_fd_(folder_fd) {
  Os& os = CurrentOs();
  if (CanLinkByDescriptor()) {
    fd_ = UniqueFd(os.OpenAt(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, unnamed_mode));
    if (fd_.get() >= 0) return;
    // A file system without unnamed files (FAT, exFAT, FUSE, NFS) gives EOPNOTSUPP or EISDIR; a
    // named file says why it cannot be made, if it cannot.
  }
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    name_ = RandomTempName();
    fd_ = UniqueFd(os.OpenAt(folder_fd, name_.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_.get() >= 0) return;
    if (errno != EEXIST) break;
  }
  status_ = Failure::System(errno);
  name_.clear();
}

TempFile::~TempFile() {
  if (!name_.empty()) CurrentOs().UnlinkAt(folder_fd_, name_.c_str(), 0);
}

bool TempFile::CanLinkByDescriptor() {
  // An unnamed file gets its name by a link to its descriptor's entry in /proc, which any user
  // may make for a file of their own (AT_EMPTY_PATH would need a capability).
  static const bool kProcMounted = [] {
    struct stat st;
    return CurrentOs().FstatAt(AT_FDCWD, "/proc/self/fd", &st, 0) == 0 && S_ISDIR(st.st_mode);
  }();
  return kProcMounted;
}

Status TempFile::LinkUnnamed(const std::string& name) {
  const std::string entry = "/proc/self/fd/" + std::to_string(fd_.get());
  return StatusFromErrno(CurrentOs().LinkAt(AT_FDCWD, entry.c_str(), folder_fd_, name.c_str(),
                                            AT_SYMLINK_FOLLOW) == 0);
}

Status TempFile::NameUnnamed() {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string name = RandomTempName();
    Status linked = LinkUnnamed(name);
    if (linked.ok()) name_ = std::move(name);
    if (!IsSystemError(linked, EEXIST)) return linked;
  }
  return Failure::System(EEXIST);
}

Status TempFile::MoveTo(const std::string& name, ExistingTarget existing) {
  if (name_.empty()) return MoveUnnamedTo(name, existing);
  if (Status closed = fd_.Close(); !closed.ok()) return closed;
  return RenameTo(name, existing);
}

Status TempFile::MoveUnnamedTo(const std::string& name, ExistingTarget existing) {
  // The link refuses an existing name atomically, so a free name takes the file in one call, the
  // common case of a first backup. A write error that only the close reports (no local file
  // system has such) takes the name away again: it was this copy's alone.
  Status linked = LinkUnnamed(name);
  if (linked.ok()) {
    Status closed = fd_.Close();
    if (!closed.ok()) CurrentOs().UnlinkAt(folder_fd_, name.c_str(), 0);
    return closed;
  }
  if (existing == ExistingTarget::kKeep || !IsSystemError(linked, EEXIST)) return linked;
  // A taken name is replaced by a rename from a name of the reserved shape, which replaces the
  // old file atomically.
  if (Status named = NameUnnamed(); !named.ok()) return named;
  if (Status closed = fd_.Close(); !closed.ok()) return closed;
  return RenameTo(name, existing);
}

Status TempFile::RenameTo(const std::string& name, ExistingTarget existing) {
  Os& os = CurrentOs();
  const unsigned flags = existing == ExistingTarget::kReplace ? 0 : RENAME_NOREPLACE;
  if (os.RenameAt2(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), flags) != 0) {
    if (flags == 0 || (errno != EINVAL && errno != ENOSYS)) return Failure::System(errno);
    // Without RENAME_NOREPLACE, link() is what refuses an existing target atomically.
    if (os.LinkAt(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), 0) == 0) {
      os.UnlinkAt(folder_fd_, name_.c_str(), 0);
    } else {
      if (!LinkRefused(errno)) return Failure::System(errno);
      // A file system without hard links (FAT, exFAT, an rclone mount) offers no atomic refusal
      // at all; a look just before the rename must do.
      struct stat existing_entry;
      if (os.FstatAt(folder_fd_, name.c_str(), &existing_entry, AT_SYMLINK_NOFOLLOW) == 0) {
        return Failure::System(EEXIST);
      }
      if (os.RenameAt2(folder_fd_, name_.c_str(), folder_fd_, name.c_str(), 0) != 0) {
        return Failure::System(errno);
      }
    }
  }
  name_.clear();
  return Status::Ok();
}

bool CloneRefusals::Refused(dev_t source_device) const {
  return std::ranges::find(devices_, source_device) != devices_.end();
}

void CloneRefusals::Note(dev_t source_device) {
  if (!Refused(source_device)) devices_.push_back(source_device);
}

Result<RefusedAttributes> CopyOpenFileAt(const UniqueFd& source, int folder_fd,
                                         const std::string& name, ExistingTarget existing,
                                         const std::optional<FileStat>& scanned,
                                         CloneRefusals* clone_refusals, SourceModes modes,
                                         off_t write_back_from) {
  try {
    return CopyOpenOrFail(source, folder_fd, name, existing, scanned, clone_refusals, modes,
                          write_back_from);
  } catch (const std::bad_alloc&) {  // for a name or the buffer
    return Failure::System(ENOMEM);
  }
}

Status CopyFile(const std::string& source, const std::string& target, ExistingTarget existing) {
  const Result<std::string> reached = FollowTrustedLinks(target, FinalLink::kLeft);
  if (!reached) return reached.failure();
  const std::string folder = ExtractFilePath(*reached);
  const UniqueFd folder_fd(CurrentOs().OpenAt(AT_FDCWD, folder.empty() ? "." : folder.c_str(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (folder_fd.get() < 0) return Failure::System(errno, folder.empty() ? "." : folder);
  const Result<UniqueFd> in = OpenSourceFile(source, Links::kFollow);
  if (!in) return in.failure();
  return CopyOpenFileAt(*in, folder_fd.get(), reached->substr(folder.size()), existing).status();
}

std::string CopyTempName() { return RandomTempName(); }

bool IsCopyTempName(const std::string& name) {
  if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size() ||
      !name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) {
    return false;
  }
  const auto random_begin = name.begin() + static_cast<std::ptrdiff_t>(kTempPrefix.size());
  return std::all_of(random_begin, random_begin + kTempRandomLength,
                     [](char c) { return kTempAlphabet.find(c) != std::string_view::npos; });
}

bool IsRefusal(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

bool LinkRefused(int error) {
  // ENOTSUP is EOPNOTSUPP on Linux.
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == ENOSYS ||
         error == EIO || error == EMLINK;
}

}  // namespace korvisto
