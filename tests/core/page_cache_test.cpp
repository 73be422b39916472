// Reads from the drive: files dropped from the page cache before they are read, and what keeps a
// file in the cache, on real files (the temporary folder's file system, and tmpfs).
#include "core/platform/page_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/file_io.h"
#include "support/fault_os.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr size_t kFileSize = 1 << 20;

// Whether `path` lies on a file system that keeps its files in memory only.
bool InMemory(const std::string& path) {
  struct statfs fs {};
  return statfs(path.c_str(), &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

// The pages of the file at `path` that the page cache holds, as mincore(2) tells the test (run
// as the file's owner).
size_t CachedPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  struct stat st {};
  fstat(fd, &st);
  const auto size = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  EXPECT_NE(map, MAP_FAILED) << path;
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((size + page - 1) / page);
  EXPECT_EQ(mincore(map, size, pages.data()), 0);
  munmap(map, size);
  size_t cached = 0;
  for (const unsigned char p : pages) cached += p & 1;
  return cached;
}

// Reads the whole file at `path`, which puts its pages in the cache.
void ReadThrough(const std::string& path) { (void)testing::ReadFile(path); }

// The file `path` mapped into this process with every page touched, as a program that works
// with it keeps it: the cache cannot let go of those pages.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    fstat(fd, &st);
    size_ = static_cast<size_t>(st.st_size);
    map_ = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    EXPECT_NE(map_, MAP_FAILED);
    const auto* bytes = static_cast<const volatile char*>(map_);
    for (size_t i = 0; i < size_; i += 4096) touched_ += bytes[i];
  }
  ~MappedFile() { munmap(map_, size_); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
  int touched_ = 0;
};

Status ClaimOf(const std::string& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const DriveReadClaim claim(fd.get());
  return claim.dropped();
}

TEST(PageCacheTest, AClaimDropsTheFileUnlessSomethingKeepsItInMemory) {
  TempDir dir;
  const std::string on_disk = dir / "file";
  const std::string in_memory = "/dev/shm/korvisto-page-cache-test-" + std::to_string(getpid());
  const struct {
    const char* name;
    std::string path;
    bool synced;  // written to the drive before the claim
    bool mapped;  // mapped and touched by this process meanwhile
    bool dropped;
  } cases[] = {
      {"written and synced, then read", on_disk, true, false, true},
      {"written, not yet on the drive", on_disk, false, false, true},
      {"mapped by a program", on_disk, true, true, false},
      {"on tmpfs", in_memory, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path == on_disk && InMemory(dir.path())) {
      GTEST_SKIP() << "the temporary folder lies in memory: nothing can be read from a drive";
    }
    if (c.path == in_memory && !InMemory("/dev/shm")) continue;
    WriteFile(c.path, std::string(kFileSize, 'x'));
    if (c.synced) {
      const UniqueFd fd(open(c.path.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(fsync(fd.get()), 0);
      ReadThrough(c.path);
    }
    ASSERT_GT(CachedPages(c.path), 0u) << "the file starts in the cache";
    std::optional<MappedFile> mapped;
    if (c.mapped) mapped.emplace(c.path);
    const Status dropped = ClaimOf(c.path);
    if (c.dropped) {
      EXPECT_EQ(dropped, Status::Ok());
      EXPECT_EQ(CachedPages(c.path), 0u);
    } else {
      ASSERT_FALSE(dropped.ok());
      EXPECT_EQ(dropped.failure().kind, Failure::Kind::kKeptInCache);
      EXPECT_GT(CachedPages(c.path), 0u);
    }
    mapped.reset();
    unlink(c.path.c_str());
  }
}

TEST(PageCacheTest, AReadFromTheDriveGivesTheContentAndLeavesNoPagesBehind) {
  TempDir dir;
  if (InMemory(dir.path())) GTEST_SKIP() << "the temporary folder lies in memory";
  std::string content(kFileSize + 3, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + (i >> 12));
  WriteFile(dir / "file", content);
  std::string read;
  const Status done = ReadFileInBlocks(
      dir / "file",
      [&](const char* data, size_t size) {
        read.append(data, size);
        return true;
      },
      ReadFrom::kDrive);
  EXPECT_EQ(done, Status::Ok());
  EXPECT_EQ(read, content);
  EXPECT_EQ(CachedPages(dir / "file"), 0u) << "the pages read are let go";
}

TEST(PageCacheTest, AReadFromTheDriveThatTheCacheKeepsFailsNamingTheFile) {
  if (!InMemory("/dev/shm")) GTEST_SKIP() << "/dev/shm is no tmpfs";
  const std::string path = "/dev/shm/korvisto-page-cache-read-" + std::to_string(getpid());
  WriteFile(path, "content of a file in memory");
  bool consumed = false;
  const Status done = ReadFileInBlocks(
      path,
      [&](const char*, size_t) {
        consumed = true;
        return true;
      },
      ReadFrom::kDrive);
  unlink(path.c_str());
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.failure().kind, Failure::Kind::kKeptInCache);
  EXPECT_EQ(done.failure().path, path);
  EXPECT_FALSE(consumed) << "nothing of it is taken for what the drive holds";
}

// Two names of one file, claimed on two threads: the second claim waits for the first, as its
// drop would otherwise meet the pages that the first one's reads bring in.
TEST(PageCacheTest, OneFileIsClaimedByOneThreadAtATime) {
  TempDir dir;
  WriteFile(dir / "first name", std::string(kFileSize, 'y'));
  ASSERT_EQ(link((dir / "first name").c_str(), (dir / "second name").c_str()), 0);
  WriteFile(dir / "other file", "another file");
  const UniqueFd first_fd(open((dir / "first name").c_str(), O_RDONLY | O_CLOEXEC));
  std::atomic<bool> second_claimed = false;
  std::thread second;
  {
    const DriveReadClaim first(first_fd.get());
    // Another file is claimed beside it at once.
    EXPECT_EQ(ClaimOf(dir / "other file"), Status::Ok());
    second = std::thread([&] {
      const Status dropped = ClaimOf(dir / "second name");
      second_claimed = true;
      EXPECT_EQ(dropped, InMemory(dir.path()) ? Status(Failure::Own(Failure::Kind::kKeptInCache))
                                              : Status::Ok());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second_claimed) << "the second name waits while the first is claimed";
  }
  second.join();
  EXPECT_TRUE(second_claimed);
}

TEST(PageCacheTest, SyncingAFileSystemFailsNamingTheFolder) {
  TempDir dir;
  testing::MakeDirs(dir / "target");
  EXPECT_EQ(SyncFileSystemOf(dir / "target"), Status::Ok());
  EXPECT_EQ(SyncFileSystemOf(dir / "missing"), Failure::System(ENOENT, dir / "missing"));
  testing::FaultOs os;
  os.FailNth(testing::OsCall::kSyncfs, 1, EIO);
  const ScopedOs installed(os);
  EXPECT_EQ(SyncFileSystemOf(dir / "target"), Failure::System(EIO, dir / "target"));
}

}  // namespace
}  // namespace korvisto
