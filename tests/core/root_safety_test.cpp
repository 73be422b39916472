// A backup or restore run as root among users who plant links and swap files: what a run reads
// is what its scan saw, through links the owner of what they lead to could have made, and no
// user's copy ever holds another user's content.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "core/platform/os.h"
#include "core/platform/target_folder.h"
#include "core/runs/backup_run.h"
#include "core/runs/restore_run.h"
#include "core/runs/restore_scan.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::AnyFileHolds;
using testing::MakeDirs;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

constexpr uid_t kNobody = 65534;
constexpr const char* kSecret = "root's secret";

class RootSafetyTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
    WriteFile(dir_ / "root-only/secret.txt", kSecret);
    ASSERT_EQ(chmod((dir_ / "root-only").c_str(), 0700), 0);
    ASSERT_EQ(chmod((dir_ / "root-only/secret.txt").c_str(), 0600), 0);
  }

  // A link at `path` to `to`, owned by `owner`.
  static void Link(const std::string& to, const std::string& path, uid_t owner) {
    fs::create_symlink(to, path);
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  }

  bool LogHas(const std::string& line) const {
    const auto& lines = engine_.RunMessages.Lines().value();
    return std::ranges::find(lines, line) != lines.end();
  }
};

// Run as root, a link is followed only where every link on its way belongs to root or to the
// owner of what it leads to; the others are named in the log, and what they lead to is not read.
TEST_F(RootSafetyTest, ALinkIsFollowedOnlyWhereItsOwnerCouldReachWhatItLeadsTo) {
  WriteFile(dir_ / "anna/own.txt", "anna's text");
  ASSERT_EQ(chown((dir_ / "anna/own.txt").c_str(), kNobody, kNobody), 0);
  WriteFile(dir_ / "shared/tool.txt", "root's tool");
  MakeDirs(src(""));
  Link(dir_ / "root-only", src("to-folder"), kNobody);
  Link(dir_ / "root-only/secret.txt", src("to-file.txt"), kNobody);
  Link(src("to-file.txt"), src("through-a-link.txt"), 0);  // root's link to her link
  Link(dir_ / "anna/own.txt", src("her-own.txt"), kNobody);
  Link(dir_ / "shared/tool.txt", src("roots.txt"), 0);
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));

  const struct {
    const char* name;
    bool followed;
  } cases[] = {
      {"to-folder", false},
      {"to-file.txt", false},
      {"her-own.txt", true},
      {"roots.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(copy_of(c.name)), c.followed);
    EXPECT_EQ(LogHas("Link not followed: " + src(c.name) +
                     " (the link belongs to another user than what it leads to)"),
              !c.followed);
  }
  // Root's link to her link inside the job folder stays a link: its text is all that is copied.
  EXPECT_TRUE(fs::is_symlink(copy_of("through-a-link.txt")));
  EXPECT_EQ(fs::read_symlink(copy_of("through-a-link.txt")).string(), src("to-file.txt"));
  EXPECT_EQ(ReadFile(copy_of("her-own.txt")), "anna's text");
  EXPECT_FALSE(AnyFileHolds(target(), kSecret));
}

// A copy that holds another owner's content (made while a link led elsewhere) is never handed to
// the owner of a look-alike file by a change of owner and mode alone: it is copied anew.
TEST_F(RootSafetyTest, ACopyOfAnotherOwnersFileIsCopiedAnewNotGivenAway) {
  WriteFile(copy_of("x/secret.txt"), kSecret);
  ASSERT_EQ(chmod(copy_of("x/secret.txt").c_str(), 0600), 0);
  SetMtime(copy_of("x/secret.txt"), 1'700'000'000);
  WriteFile(src("x/secret.txt"), std::string(std::string_view(kSecret).size(), 'a'));
  SetMtime(src("x/secret.txt"), 1'600'000'000);  // older: length and time say "up to date"
  ASSERT_EQ(chown(src("x/secret.txt").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(src("x/secret.txt").c_str(), 0644), 0);
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 0));

  struct stat copy {};
  ASSERT_EQ(stat(copy_of("x/secret.txt").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_uid, kNobody);
  EXPECT_EQ(ReadFile(copy_of("x/secret.txt")), ReadFile(src("x/secret.txt")));
}

// A source swapped for a link between the scan and its copy, at its own name or at a folder on its
// way, is not copied: "changed while copied", an error, and the copy holds nothing of the link's.
TEST_F(RootSafetyTest, ASourceSwappedForALinkAfterTheScanIsNotCopied) {
  WriteFile(dir_ / "root-only/inner/secret.txt", kSecret);
  const struct {
    const char* name;  // below src()
    const char* swap;  // what is replaced by a link
    std::string to;    // what the link leads to
  } cases[] = {
      {"swapped.txt", "swapped.txt", dir_ / "root-only/secret.txt"},
      {"inner/secret.txt", "inner", dir_ / "root-only/inner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(src(""));
    fs::remove_all(target());
    WriteFile(src(c.name), std::string(std::string_view(kSecret).size(), 'a'));
    ScanSources();
    fs::remove_all(src(c.swap));
    Link(c.to, src(c.swap), kNobody);
    const int before = engine_.RunMessages.Count();
    EXPECT_TRUE(RunBackup(engine_, 0));
    EXPECT_EQ(engine_.Tally.errors, 1);
    const std::vector<std::string> log = LinesAfter(before);
    EXPECT_EQ(std::ranges::count(log, "Error at: " + src(c.name) + " → " + copy_of(c.name) +
                                          " (changed while copied)"),
              1)
        << ::testing::PrintToString(log);
    EXPECT_FALSE(AnyFileHolds(target(), kSecret));
  }
}

// A restore reads the backup below its folder without following a link there: a folder of the
// backup that its user swapped for a link after the scan gives an error, and nothing of what the
// link leads to is restored.
TEST_F(RootSafetyTest, ARestoreReadsNothingThroughALinkSwappedIntoTheBackup) {
  WriteFile(dir_ / "root-only/docs/secret.txt", kSecret);
  WriteFile(bak("home/anna/docs/secret.txt"), "anna's");
  const std::string root = dir_ / "restored";
  MakeDirs(root);
  engine_.ResetFileList();
  CollectRestoreFiles(engine_, target(), root, CopyLeftovers::kPassOver);
  ASSERT_EQ(engine_.FileCount, 1);
  fs::remove_all(bak("home/anna/docs"));
  Link(dir_ / "root-only/docs", bak("home/anna/docs"), kNobody);
  RunRestore(engine_, kOverwriteAll, 0, root);
  EXPECT_EQ(engine_.Tally.errors, 1);
  EXPECT_FALSE(AnyFileHolds(root, kSecret));
}

// The mode of a copy is set on the copy itself: a copy swapped for a link fails with ELOOP and
// the file the link leads to keeps its mode.
TEST_F(RootSafetyTest, AModeIsNeverSetThroughALinkAtTheCopysPlace) {
  MakeDirs(bak("anna"));
  Link(dir_ / "root-only/secret.txt", bak("anna/copy.txt"), kNobody);
  TargetFolder folder(target());
  RefusedAttributes refused;
  const Status set = folder.SetMode(bak("anna/copy.txt"), 0666, refused);
  EXPECT_TRUE(IsSystemError(set, ELOOP));
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "root-only/secret.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Reads that end before the length the file had when it was opened (a FUSE or network file that
// gives less than it tells) make no copy: an error, and the copy is not made.
class ShortReadsOs : public OsWrapper {
 public:
  explicit ShortReadsOs(size_t limit) : OsWrapper(CurrentOs()), left_(limit) {}
  int Ficlone(int, int) override {
    errno = EOPNOTSUPP;
    return -1;
  }
  ssize_t CopyFileRange(int in, off_t* in_offset, int out, off_t* out_offset, size_t length,
                        unsigned flags) override {
    const ssize_t copied =
        OsWrapper::CopyFileRange(in, in_offset, out, out_offset, std::min(length, left_), flags);
    if (copied > 0) left_ -= static_cast<size_t>(copied);
    return copied;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    const ssize_t got = OsWrapper::Read(fd, buffer, std::min(size, left_));
    if (got > 0) left_ -= static_cast<size_t>(got);
    return got;
  }

 private:
  size_t left_;
};

TEST(ShortReadTest, ACopyWhoseReadsEndEarlyIsAnErrorAndNoCopy) {
  testing::TempDir dir;
  WriteFile(dir / "source", std::string(100, 'x'));
  const UniqueFd folder(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const Result<UniqueFd> source = OpenSourceFile(dir / "source", Links::kNoFollow);
  ASSERT_TRUE(source.ok());
  ShortReadsOs short_reads(40);
  const ScopedOs use(short_reads);
  const Result<RefusedAttributes> copied =
      CopyOpenFileAt(*source, folder.get(), "copy", ExistingTarget::kKeep);
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.failure().kind, Failure::Kind::kChangedWhileCopied);
  EXPECT_FALSE(fs::exists(dir / "copy"));
}

}  // namespace
}  // namespace korvisto
