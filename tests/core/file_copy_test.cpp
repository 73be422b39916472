#include "core/platform/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/os.h"
#include "support/fault_os.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

constexpr size_t kMiB = size_t{1} << 20;

// Bytes without a repeating period, so that a misplaced or doubled block shows.
std::string RandomContent(size_t size, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::string content(size, '\0');
  for (size_t i = 0; i < size; i += sizeof(uint64_t)) {
    const uint64_t word = generator();
    std::memcpy(content.data() + i, &word, std::min(sizeof word, size - i));
  }
  return content;
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

void SetTimes(const std::string& path, timespec atime, timespec mtime) {
  const timespec times[2] = {atime, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void ExpectSameTime(const timespec& actual, const timespec& expected) {
  EXPECT_EQ(actual.tv_sec, expected.tv_sec);
  EXPECT_EQ(actual.tv_nsec, expected.tv_nsec);
}

// Names of entries anywhere below `folder` that IsCopyTempName recognises.
std::vector<std::string> TempLeftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (IsCopyTempName(entry.path().filename())) found.push_back(entry.path());
  }
  return found;
}

// Whether the file at `path` holds exactly `a` or exactly `b`; read in pieces, as a large file
// read at once costs more than the copy under test.
bool HoldsOneOf(const std::string& path, const std::string& a, const std::string& b) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(kMiB);
  bool is_a = true, is_b = true;
  size_t offset = 0;
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const std::string_view piece(buffer.data(), static_cast<size_t>(in.gcount()));
    is_a = is_a && a.compare(offset, piece.size(), piece) == 0;
    is_b = is_b && b.compare(offset, piece.size(), piece) == 0;
    offset += piece.size();
  }
  return (is_a && offset == a.size()) || (is_b && offset == b.size());
}

// Writes `content` to `path` with the given mode and times.
void MakeSource(const std::string& path, const std::string& content, mode_t mode, timespec atime,
                timespec mtime) {
  WriteFile(path, content);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
  SetTimes(path, atime, mtime);
}

// Checks that `target` is a regular file with `content`, `mode` and the given times.
void ExpectCopyOf(const std::string& target, const std::string& content, mode_t mode,
                  timespec atime, timespec mtime) {
  const struct stat st = Lstat(target);
  ASSERT_TRUE(S_ISREG(st.st_mode)) << target;
  EXPECT_EQ(st.st_mode & 07777, mode);
  ExpectSameTime(st.st_atim, atime);
  ExpectSameTime(st.st_mtim, mtime);
  EXPECT_TRUE(ReadFile(target) == content) << "content differs, length " << st.st_size;
}

// Copies are made with the source's permission bits less the umask, and owned by the running
// user: whatever of that differs from the source is set afterwards, and nothing is left out.
TEST(FileCopyTest, CarriesContentModeAndTimes) {
  const struct {
    const char* name;
    size_t size;
    mode_t mode;
    std::string target_name;
    bool another_owner = false;  // the source belongs to uid and gid 65534 (as root)
  } kCases[] = {
      {"empty", 0, 0640, "empty.bin"},
      {"one byte", 1, 0444, "one.bin"},
      {"several MiB", 3 * kMiB + 17, 0755, "large.bin"},
      // The temporary name must not grow with the target's.
      {"longest name", 4096, 0600, std::string(NAME_MAX, 'n')},
      {"bits that the umask takes away", 5, 0666, "open.bin"},
      {"set-ID and sticky bits", 5, 07755, "tool"},
      {"another user's file", 5, 04750, "theirs.bin", true},
  };
  const timespec atime{1'600'000'000, 123'456'789};
  const timespec mtime{1'500'000'000, 987'654'321};
  const mode_t umask_before = umask(022);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir / "source";
    const std::string target = dir / ("out/" + c.target_name);
    const std::string content = RandomContent(c.size, 7);
    MakeSource(source, content, c.mode, atime, mtime);
    const bool give_away = c.another_owner && geteuid() == 0;
    if (give_away) {
      // A change of owner takes the set-ID bits away.
      ASSERT_EQ(chown(source.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chmod(source.c_str(), c.mode), 0);
    }
    MakeDirs(dir / "out");
    const struct stat before = Lstat(source);

    ASSERT_TRUE(Done(CopyFile(source, target, ExistingTarget::kReplace)));

    ExpectCopyOf(target, content, c.mode, atime, mtime);
    EXPECT_EQ(Lstat(target).st_uid, before.st_uid);
    EXPECT_EQ(Lstat(target).st_gid, before.st_gid);
    const struct stat after = Lstat(source);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ExpectSameTime(after.st_mtim, before.st_mtim);
    ExpectSameTime(after.st_ctim, before.st_ctim);  // no attribute of the source was set
    EXPECT_TRUE(ReadFile(source) == content);
    EXPECT_TRUE(TempLeftovers(dir.path()).empty());
  }
  umask(umask_before);
}

// A target that refuses every change of mode (a share that keeps modes of its own): an unnamed
// copy is made with its source's bits, as far as the umask lets them, and so has them without a
// change of its own.
TEST(FileCopyTest, AnUnnamedCopyIsMadeWithItsSourcesBits) {
  TempDir dir;
  if (const int probe = open(dir.path().c_str(), O_TMPFILE | O_RDWR, 0600); probe >= 0) {
    close(probe);
  } else {
    GTEST_SKIP() << "no unnamed files on " << dir.path();
  }
  const mode_t umask_before = umask(022);
  for (const mode_t mode : {0644, 0755, 0640, 0444}) {
    SCOPED_TRACE(mode);
    const timespec time{1'600'000'000, 0};
    MakeSource(dir / "source", "content", mode, time, time);
    std::filesystem::remove(dir / "target");
    testing::FaultOs os(testing::UnnamedFiles::kMade);
    os.FailFrom(testing::OsCall::kChmod, 1, EPERM);
    {
      const ScopedOs installed(os);
      ASSERT_TRUE(Done(CopyFile(dir / "source", dir / "target", ExistingTarget::kReplace)));
    }
    EXPECT_EQ(Lstat(dir / "target").st_mode & 07777, mode);
    EXPECT_EQ(os.Calls(testing::OsCall::kChmod), 0);
  }
  umask(umask_before);
}

// A disk image or database file of mostly holes: the copy holds the same bytes and takes no more
// room than the data, for holes in the middle and at either end.
TEST(FileCopyTest, SparseFilesStaySparse) {
  constexpr off_t kLength = 16 * kMiB;
  const struct {
    const char* name;
    std::vector<off_t> data;  // offsets of 64 KiB of data each
  } cases[] = {
      {"data at the start, a hole at the end", {0}},
      {"a hole at the start, data in the middle", {4 * kMiB, 8 * kMiB}},
      {"data at the very end", {kLength - 64 * 1024}},
      {"holes only", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir / "image";
    {
      const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, kLength), 0);
      for (const off_t offset : c.data) {
        const std::string block = RandomContent(64 * 1024, static_cast<unsigned>(offset));
        ASSERT_EQ(pwrite(fd, block.data(), block.size(), offset), ssize_t{64 * 1024});
      }
      close(fd);
    }
    ASSERT_TRUE(Done(CopyFile(source, dir / "copy", ExistingTarget::kKeep)));
    const struct stat copy = Lstat(dir / "copy");
    EXPECT_EQ(copy.st_size, kLength);
    EXPECT_LE(copy.st_blocks * 512, static_cast<off_t>(c.data.size()) * 64 * 1024 + 256 * 1024);
    EXPECT_TRUE(ReadFile(dir / "copy") == ReadFile(source));
  }
}

TEST(FileCopyTest, TargetWithoutFolderGoesToWorkingFolder) {
  TempDir dir;
  WriteFile(dir / "source", "abc");
  MakeDirs(dir / "work");
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir / "work");
  const Status copied = CopyFile(dir / "source", "target", ExistingTarget::kKeep);
  std::filesystem::current_path(old_cwd);

  ASSERT_TRUE(Done(copied));
  EXPECT_EQ(ReadFile(dir / "work/target"), "abc");
  EXPECT_TRUE(TempLeftovers(dir.path()).empty());
}

TEST(FileCopyTest, FollowsLinkAtSource) {
  TempDir dir;
  const timespec atime{1'400'000'000, 5};
  const timespec mtime{1'300'000'000, 999'999'999};
  MakeSource(dir / "real", "through the link", 0604, atime, mtime);
  ASSERT_EQ(symlink("real", (dir / "link").c_str()), 0);

  ASSERT_TRUE(Done(CopyFile(dir / "link", dir / "target", ExistingTarget::kReplace)));
  ExpectCopyOf(dir / "target", "through the link", 0604, atime, mtime);
}

// Whatever stands at the target's place is replaced, never written through: neither a link's
// destination nor another name of the same file changes.
TEST(FileCopyTest, ReplacesTargetWithoutWritingThrough) {
  const struct {
    const char* name;
    int (*make_link)(const char* existing, const char* link);
  } kCases[] = {
      {"symbolic link", symlink},
      {"hard link", link},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "source", "new");
    WriteFile(dir / "other", "old content, longer than the new one");
    ASSERT_EQ(c.make_link((dir / "other").c_str(), (dir / "target").c_str()), 0);

    ASSERT_TRUE(Done(CopyFile(dir / "source", dir / "target", ExistingTarget::kReplace)));

    const struct stat st = Lstat(dir / "target");
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(ReadFile(dir / "target"), "new");
    EXPECT_EQ(ReadFile(dir / "other"), "old content, longer than the new one");
  }
}

// A copy of the length asked for or longer starts its writing back at once (by default a large
// one); smaller ones leave it to the run's closing sync, which writes many of them together.
TEST(FileCopyTest, OnlyACopyOfTheLengthAskedForStartsItsWritingBackAtOnce) {
  const struct {
    off_t length;
    off_t from;
    int write_backs;
  } kCases[] = {
      {0, kWriteBackAheadFrom, 0},
      {4096, kWriteBackAheadFrom, 0},
      {kWriteBackAheadFrom - 1, kWriteBackAheadFrom, 0},
      {kWriteBackAheadFrom, kWriteBackAheadFrom, 1},
      {4096, 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes from " + std::to_string(c.from));
    TempDir dir;
    WriteFile(dir / "source", RandomContent(static_cast<size_t>(c.length), 5));
    testing::FaultOs os(testing::UnnamedFiles::kMade);
    {
      const ScopedOs installed(os);
      const Result<UniqueFd> source = OpenSourceFile(dir / "source", Links::kNoFollow);
      ASSERT_TRUE(source);
      const UniqueFd folder(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      EXPECT_TRUE(Done(CopyOpenFileAt(*source, folder.get(), "target", ExistingTarget::kReplace,
                                      std::nullopt, nullptr, SourceModes::kKept, c.from)));
    }
    EXPECT_EQ(os.Calls(testing::OsCall::kWriteBack), c.write_backs);
    EXPECT_EQ(ReadFile(dir / "target"), ReadFile(dir / "source"));
  }
}

// An unnamed copy takes a free name by one link, without a rename; a taken name is replaced by a
// rename all the same, and a link that fails for another reason fails the copy. The content is
// copied by as few calls as its length needs, but for a file that tells no length (as those of
// /proc), which is read to its end.
TEST(FileCopyTest, UnnamedCopyTakesItsNameInAsFewCallsAsItCan) {
  const struct {
    const char* name;
    std::string source;  // below the temporary folder unless absolute
    bool target_taken;
    int link_error;  // with which the first link fails, 0 for none
    bool copied;
    int links;
    int renames;
    int copy_ranges;  // -1: not counted
  } kCases[] = {
      {"free name", "source", false, 0, true, 1, 0, 1},
      {"taken name", "source", true, 0, true, 2, 1, 1},
      {"link fails", "source", false, EIO, false, 1, 0, 1},
      {"file without length", "/proc/version", false, 0, true, 1, 0, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "source", RandomContent(kMiB / 2, 4));
    if (c.target_taken) WriteFile(dir / "target", "old");
    const std::string source = c.source.starts_with('/') ? c.source : dir / c.source;
    const std::string content = ReadFile(source);
    ASSERT_FALSE(content.empty());
    testing::FaultOs os(testing::UnnamedFiles::kMade);
    if (c.link_error != 0) os.FailNth(testing::OsCall::kLink, 1, c.link_error);
    {
      const ScopedOs installed(os);
      EXPECT_EQ(Done(CopyFile(source, dir / "target", ExistingTarget::kReplace)), c.copied);
    }
    EXPECT_EQ(os.Calls(testing::OsCall::kLink), c.links);
    EXPECT_EQ(os.Calls(testing::OsCall::kRename), c.renames);
    if (c.copy_ranges >= 0) {
      EXPECT_EQ(os.Calls(testing::OsCall::kCopyRange), c.copy_ranges);
    }
    if (c.copied) {
      EXPECT_EQ(ReadFile(dir / "target"), content);
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "target"));
    }
    EXPECT_EQ(TempLeftovers(dir.path()), std::vector<std::string>{});
  }
}

// A file system without hard links and without RENAME_NOREPLACE, as FAT: the rename that would
// refuse an existing name fails with EINVAL, a link with EPERM (with EIO on an rclone mount);
// unnamed files are refused, so copies take named temporary files.
class NoHardLinksOs : public testing::FaultOs {
 public:
  explicit NoHardLinksOs(int link_error = EPERM) : link_error_(link_error) {}
  int RenameAt2(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path,
                unsigned flags) override {
    if ((flags & RENAME_NOREPLACE) != 0) return Refuse(EINVAL);
    return FaultOs::RenameAt2(old_dir_fd, old_path, new_dir_fd, new_path, flags);
  }
  int LinkAt(int, const char*, int, const char*, int) override { return Refuse(link_error_); }

 private:
  static int Refuse(int error) {
    errno = error;
    return -1;
  }
  int link_error_;
};

// Where an existing name cannot be refused atomically (FAT), a look just before the rename
// refuses it all the same, and a free name is copied to.
TEST(FileCopyTest, KeepLeavesExistingTargetAlone) {
  enum class FileSystem { kNative, kNoHardLinks, kRcloneMount };
  const struct {
    const char* name;
    void (*make_target)(const std::string& path);
  } kCases[] = {
      {"regular file",
       [](const std::string& path) {
         WriteFile(path, "old");
         testing::SetMtime(path, 1'000'000'000, 42);
       }},
      // An existence check that follows links would take this for a free place.
      {"dangling link",
       [](const std::string& path) { ASSERT_EQ(symlink("missing", path.c_str()), 0); }},
  };
  for (const FileSystem file_system :
       {FileSystem::kNative, FileSystem::kNoHardLinks, FileSystem::kRcloneMount}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(file_system == FileSystem::kNoHardLinks   ? "no hard links, "
                               : file_system == FileSystem::kRcloneMount ? "links fail (EIO), "
                                                                         : "") +
                   c.name);
      TempDir dir;
      WriteFile(dir / "source", "new");
      c.make_target(dir / "target");
      const struct stat before = Lstat(dir / "target");
      NoHardLinksOs no_hard_links(file_system == FileSystem::kRcloneMount ? EIO : EPERM);
      std::optional<ScopedOs> installed;
      if (file_system != FileSystem::kNative) installed.emplace(no_hard_links);

      EXPECT_FALSE(Done(CopyFile(dir / "source", dir / "target", ExistingTarget::kKeep)));

      const struct stat after = Lstat(dir / "target");
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
      ExpectSameTime(after.st_mtim, before.st_mtim);
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(ReadFile(dir / "target"), "old");
      }
      EXPECT_TRUE(TempLeftovers(dir.path()).empty());

      ASSERT_TRUE(Done(CopyFile(dir / "source", dir / "fresh", ExistingTarget::kKeep)));
      EXPECT_EQ(ReadFile(dir / "fresh"), "new");
      EXPECT_TRUE(TempLeftovers(dir.path()).empty());
    }
  }
}

// A failed copy leaves no temporary file, and says why.
TEST(FileCopyTest, FailuresLeaveNoTemporaryFileAndTellTheReason) {
  const struct {
    const char* name;
    void (*prepare)(const TempDir& dir);
    std::string source;  // below the temporary folder unless absolute
    std::string target;
    ExistingTarget existing;
    int error;
  } kCases[] = {
      {"missing source", [](const TempDir&) {}, "missing", "target", ExistingTarget::kReplace,
       ENOENT},
      {"source is a FIFO",
       [](const TempDir& dir) { ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0); }, "fifo",
       "target", ExistingTarget::kReplace, EINVAL},
      {"source is a folder", [](const TempDir& dir) { MakeDirs(dir / "folder"); }, "folder",
       "target", ExistingTarget::kReplace, EISDIR},
      // A read error after the temporary file exists: the process's memory at address 0.
      {"unreadable source", [](const TempDir&) {}, "/proc/self/mem", "target",
       ExistingTarget::kReplace, EIO},
      {"target folder missing", [](const TempDir&) {}, "source", "missing/target",
       ExistingTarget::kReplace, ENOENT},
      {"target is a folder", [](const TempDir& dir) { WriteFile(dir / "target/inside", "x"); },
       "source", "target", ExistingTarget::kReplace, EISDIR},
      {"target is an empty folder", [](const TempDir& dir) { MakeDirs(dir / "target"); }, "source",
       "target", ExistingTarget::kKeep, EEXIST},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "source", RandomContent(kMiB, 3));
    c.prepare(dir);
    const std::string source = c.source.starts_with('/') ? c.source : dir / c.source;

    EXPECT_EQ(ErrorOf(CopyFile(source, dir / c.target, c.existing)), c.error);

    EXPECT_EQ(TempLeftovers(dir.path()), std::vector<std::string>{});
  }
}

// What a FUSE or network file system tells of one file while it settles it: each look at the
// open source through its descriptor (fstat) is what `tell` makes of the real facts, the n-th look
// counting from 1. The waits between copies are counted, not slept.
class MovingFactsOs : public OsWrapper {
 public:
  MovingFactsOs(const struct stat& source, std::function<void(int look, struct stat&)> tell)
      : OsWrapper(CurrentOs()), source_(source), tell_(std::move(tell)) {}
  int FstatAt(int dir_fd, const char* path, struct stat* st, int flags) override {
    const int result = OsWrapper::FstatAt(dir_fd, path, st, flags);
    if (result == 0 && path[0] == '\0' && st->st_dev == source_.st_dev &&
        st->st_ino == source_.st_ino) {
      tell_(++looks, *st);
    }
    return result;
  }
  int Nanosleep(const timespec*, timespec*) override {
    ++waits;
    return 0;
  }

  int looks = 0;
  int waits = 0;

 private:
  struct stat source_;
  std::function<void(int, struct stat&)> tell_;
};

// Facts that moved while a file was copied: a copy as long as the file tells after it, with its
// time unmoved, is the file (a length told too soon); else the file is copied once more after a
// wait, and is "changed while copied" only when the facts move again or its reads still end before
// the length it tells.
TEST(FileCopyTest, MovingFactsAreSettledOrRetriedOnce) {
  const timespec kTime{1'600'000'000, 250'000'000};
  const std::string content = RandomContent(100, 11);
  const struct {
    const char* name;
    std::function<void(int, struct stat&)> tell;
    int waits;
    bool copied;
  } kCases[] = {
      {"facts that hold", [](int, struct stat&) {}, 0, true},
      {"the first look tells no length",
       [](int look, struct stat& st) {
         if (look == 1) st.st_size = 0;
       },
       0, true},
      {"the first look tells more than there is",
       [](int look, struct stat& st) {
         if (look == 1) st.st_size = 150;
       },
       0, true},
      // rclone --vfs-cache-mode writes gives a file the time of its upload when that ends.
      {"the time moves once",
       [](int look, struct stat& st) {
         if (look == 1) st.st_mtim.tv_sec += 1000;
       },
       1, true},
      {"the time moves at every look", [](int look, struct stat& st) { st.st_mtim.tv_sec += look; },
       1, false},
      {"a length that the reads never reach",
       [](int look, struct stat& st) {
         if (look >= 2) st.st_size = 150;
       },
       1, false},
      {"the file grows by the time of the look after the copy",
       [](int look, struct stat& st) {
         if (look % 2 == 0) st.st_size += 1;
       },
       1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeSource(dir / "source", content, 0640, kTime, kTime);
    const UniqueFd folder(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Result<UniqueFd> source = OpenSourceFile(dir / "source", Links::kNoFollow);
    ASSERT_TRUE(source.ok());
    MovingFactsOs os(Lstat(dir / "source"), c.tell);
    Result<RefusedAttributes> copied = Failure::System(EINVAL);
    {
      const ScopedOs use(os);
      copied = CopyOpenFileAt(*source, folder.get(), "copy", ExistingTarget::kKeep);
    }
    EXPECT_EQ(os.waits, c.waits);
    EXPECT_EQ(TempLeftovers(dir.path()), std::vector<std::string>{});
    if (c.copied) {
      ASSERT_TRUE(copied.ok()) << ReasonText(copied.failure());
      // The access time is the one told at the last look: a read before it may have moved it.
      const struct stat st = Lstat(dir / "copy");
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      ExpectSameTime(st.st_mtim, kTime);
      EXPECT_TRUE(ReadFile(dir / "copy") == content);
    } else {
      ASSERT_FALSE(copied.ok());
      EXPECT_EQ(copied.failure().kind, Failure::Kind::kChangedWhileCopied);
      EXPECT_FALSE(std::filesystem::exists(dir / "copy"));
    }
  }
}

TEST(FileCopyTest, CopiesAcrossFileSystems) {
  TempDir disk;
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  const auto make_shm_dir = [] {
    ScopedEnv tmpdir("TMPDIR", "/dev/shm");
    return std::make_unique<TempDir>();
  };
  const std::unique_ptr<TempDir> shm = make_shm_dir();
  if (Lstat(disk.path()).st_dev == Lstat(shm->path()).st_dev) {
    GTEST_SKIP() << disk.path() << " and /dev/shm are one file system";
  }
  const struct {
    const char* name;
    std::string from;
    std::string to;
  } kCases[] = {
      {"tmpfs to disk", shm->path(), disk.path()},
      {"disk to tmpfs", disk.path(), shm->path()},
  };
  const timespec atime{1'650'000'000, 1};
  const timespec mtime{1'700'000'000, 123'000'456};
  const std::string content = RandomContent(3 * kMiB + 5, 11);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeSource(c.from + "/source", content, 0640, atime, mtime);
    ASSERT_TRUE(Done(CopyFile(c.from + "/source", c.to + "/target", ExistingTarget::kKeep)));
    ExpectCopyOf(c.to + "/target", content, 0640, atime, mtime);
  }
}

// Runs `copy(0)`, `copy(1)`, ... in a child process and kills it with SIGKILL after `delay_ms`; a
// copy that fails before the kill ends the child, which fails the check.
void KillCopierAfter(int delay_ms, const std::function<Status(int)>& copy) {
  SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0;; ++i) {
      if (!copy(i).ok()) _exit(1);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "a copy failed before the kill";
}

// A copier killed at any moment leaves the target with its complete old or complete new
// content, never a mix or a short file.
TEST(FileCopyTest, KilledCopyNeverTearsTarget) {
  TempDir dir;
  const std::string first = RandomContent(64 * kMiB, 1);
  const std::string second = RandomContent(64 * kMiB, 2);
  WriteFile(dir / "first", first);
  WriteFile(dir / "second", second);
  ASSERT_TRUE(Done(CopyFile(dir / "first", dir / "target", ExistingTarget::kReplace)));

  std::mt19937 random(2024);
  std::uniform_int_distribution<int> delay_ms(1, 60);
  for (int round = 0; round < 6; ++round) {
    // Alternate the sources, so that every moment replaces one content with the other.
    ASSERT_NO_FATAL_FAILURE(KillCopierAfter(delay_ms(random), [&](int i) {
      return CopyFile(dir / (i % 2 == 0 ? "second" : "first"), dir / "target",
                      ExistingTarget::kReplace);
    }));
    ASSERT_TRUE(HoldsOneOf(dir / "target", first, second)) << "torn target";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename();
      if (name == "first" || name == "second" || name == "target") continue;
      EXPECT_TRUE(IsCopyTempName(name)) << name;
      std::filesystem::remove(entry.path());
    }
  }
}

// Where the file system makes unnamed files, a copy has no name until it is complete: copies of
// new files killed at any moment leave complete copies and nothing else.
TEST(FileCopyTest, KilledCopyLeavesNothingWhereFilesCanBeUnnamed) {
  TempDir dir;
  if (const int probe = open(dir.path().c_str(), O_TMPFILE | O_RDWR, 0600); probe >= 0) {
    close(probe);
  } else {
    GTEST_SKIP() << "no unnamed files on " << dir.path();
  }
  const std::string content = RandomContent(32 * kMiB, 3);
  WriteFile(dir / "source", content);
  MakeDirs(dir / "copies");

  std::mt19937 random(2026);
  std::uniform_int_distribution<int> delay_ms(1, 40);
  for (int round = 0; round < 4; ++round) {
    ASSERT_NO_FATAL_FAILURE(KillCopierAfter(delay_ms(random), [&](int i) {
      return CopyFile(dir / "source",
                      dir / ("copies/" + std::to_string(round) + "-" + std::to_string(i)),
                      ExistingTarget::kKeep);
    }));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir / "copies")) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename())) << entry.path();
    EXPECT_EQ(std::filesystem::file_size(entry.path()), content.size()) << entry.path();
  }
}

TEST(FileCopyTest, IsCopyTempNameAcceptsOnlyTheTemporaryShape) {
  const struct {
    std::string name;
    bool expected;
  } kCases[] = {
      {".korvisto-aB3xYz.tmp", true},
      {".korvisto-000000.tmp", true},
      {".korvisto-ZZZZZZ.tmp", true},
      {".korvisto-aB3xY.tmp", false},
      {".korvisto-aB3xYz0.tmp", false},
      {".korvisto-aB3x_z.tmp", false},
      {".korvisto-aB3x-z.tmp", false},
      {".korvisto-aB3x.z.tmp", false},
      {".korvisto-aB3x\xe9z.tmp", false},
      {".korvisto-aB3xYz.TMP", false},
      {".korvisto-aB3xYz.tmpx", false},
      {".korvisto-aB3xYz.tm", false},
      {".Korvisto-aB3xYz.tmp", false},
      {".other-aB3xYz.tmp", false},
      {"korvisto-aB3xYz.tmp", false},
      {"x.korvisto-aB3xY.tmp", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsCopyTempName(c.name), c.expected) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace korvisto
