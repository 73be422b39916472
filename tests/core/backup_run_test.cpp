/*
 * Checks backing up against real files in a temporary folder: which entries are copied, how a copy
 * replaces what stands in its place, and what a run logs and counts. A test writes sources and any
 * existing copies, lets ScanSources fill engine_.FileList, then handles one entry through the
 * fixture's Entry or the whole list through RunBackup. Results are read back from the disk and
 * from the engine's ResultCount, Tally and RunMessages. The order matters: files and settings go
 * in place before the scan, and faults or removals that a run should meet come after it.
 * DecideBackup is tested alone, on made-up file data without a disk.
 */
#include "core/runs/backup_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/os.h"
#include "core/runs/job_scan.h"
#include "support/coarse_times_os.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

// An even second, so a target with two-second steps stores it unchanged; the rounding test adds 1
// and 3 to it to get odd ones.
constexpr std::time_t kSourceTime = 1700000000;

class BackupRunTest : public testing::EngineFixture {
 protected:
  // The step for entry `index`, as the first of a run into the backup folder.
  bool Entry(int32_t index) {
    // The RunTarget lives for one call, so nothing it holds carries over to the next entry.
    // Behaviour that spans a run, such as trying to clone only once, is therefore tested through
    // RunBackup.
    RunTarget target(engine_, RunKind::kBackup, engine_.TargetBase);
    return BackupEntry(engine_, index, target);
  }
};

TEST_F(BackupRunTest, DecisionTable) {
  enum class Copy { kMissing, kSame, kOlderByAMillisecond, kNewerOtherLength, kSameTimeOtherBytes };
  struct Case {
    const char* name;
    Copy copy;
    bool hash;
    // Either 0 or 1. The same number is the expected ResultCount and the expected count of new log
    // lines, and decides whether Entry should return true.
    int copies;
  } cases[] = {
      {"missing copy", Copy::kMissing, false, 1},
      {"missing copy, hash on", Copy::kMissing, true, 1},
      {"same length and time", Copy::kSame, false, 0},
      {"same length and time, hash on", Copy::kSame, true, 0},
      {"copy 1 ms older", Copy::kOlderByAMillisecond, false, 1},
      {"length beats a newer time", Copy::kNewerOtherLength, false, 1},
      {"length differs, hash on: the fresh copy matches", Copy::kNewerOtherLength, true, 1},
      {"other bytes, same length and time", Copy::kSameTimeOtherBytes, false, 0},
      {"other bytes, same length and time, hash on", Copy::kSameTimeOtherBytes, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the copy that the case before left behind; the kMissing cases depend on it, as they
    // put nothing in place themselves.
    std::filesystem::remove_all(target());
    WriteFile(src("f.txt"), "source content");
    // The 5,000,000 ns are 5 ms past the second. kOlderByAMillisecond sets 4 ms in the same
    // second, so a comparison by whole seconds would miss it.
    SetMtime(src("f.txt"), kSourceTime, 5000000);
    switch (c.copy) {
      case Copy::kMissing:
        break;
      case Copy::kSame:
        WriteFile(copy_of("f.txt"), "source content");
        SetMtime(copy_of("f.txt"), kSourceTime, 5000000);
        break;
      case Copy::kOlderByAMillisecond:
        WriteFile(copy_of("f.txt"), "source content");
        SetMtime(copy_of("f.txt"), kSourceTime, 4000000);
        break;
      case Copy::kNewerOtherLength:
        WriteFile(copy_of("f.txt"), "old");
        // The copy is an hour newer but has 3 bytes against the source's 14, so only its length
        // can call for a new copy.
        SetMtime(copy_of("f.txt"), kSourceTime + 3600);
        break;
      case Copy::kSameTimeOtherBytes:
        // The same 14 characters in capitals: length and time agree, so the difference shows only
        // when the content is compared, which needs Hash on.
        WriteFile(copy_of("f.txt"), "SOURCE CONTENT");
        SetMtime(copy_of("f.txt"), kSourceTime, 5000000);
        break;
    }
    settings_.Hash = c.hash;
    ScanSources();
    // Read after the scan because the log runs on through the cases; only the lines that Entry
    // adds are to be counted.
    const int lines_before = engine_.RunMessages.Count();
    EXPECT_EQ(Entry(0), c.copies > 0);
    EXPECT_EQ(engine_.ResultCount, c.copies);
    EXPECT_EQ(engine_.RunMessages.Count() - lines_before, c.copies);
    if (c.copies > 0) {
      EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
                src("f.txt") + " → " + copy_of("f.txt"));
      EXPECT_EQ(ReadFile(copy_of("f.txt")), "source content");
      struct stat st;
      ASSERT_EQ(stat(copy_of("f.txt").c_str(), &st), 0);
      // The fresh copy has to carry the source's time down to the nanosecond, or a later
      // comparison on an exact target could find it older and copy it again.
      EXPECT_EQ(st.st_mtim.tv_sec, kSourceTime);
      EXPECT_EQ(st.st_mtim.tv_nsec, 5000000);
    }
  }
}

TEST_F(BackupRunTest, ReadOnlyCopyIsReplacedAndSourceKeepsItsMode) {
  WriteFile(src("f.txt"), "new content");
  // Both files are read-only: for an ordinary user the old copy cannot be opened for writing, so
  // it has to be replaced as a whole. The checks on the source's mode make sure that the run does
  // not loosen it on the way.
  chmod(src("f.txt").c_str(), 0444);
  WriteFile(copy_of("f.txt"), "old");
  chmod(copy_of("f.txt").c_str(), 0444);
  ScanSources();
  EXPECT_TRUE(Entry(0));
  EXPECT_EQ(ReadFile(copy_of("f.txt")), "new content");
  struct stat st;
  ASSERT_EQ(stat(src("f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(stat(copy_of("f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(BackupRunTest, FailuresAreLoggedOnceWithTheirReasonAndNotCounted) {
  WriteFile(src("gone-with-copy.txt"), "12345678");
  WriteFile(src("gone.txt"), "x");
  WriteFile(src("blocked.txt"), "y");
  WriteFile(copy_of("gone-with-copy.txt"), "12345678");
  testing::MakeDirs(copy_of("blocked.txt") + "/inside");  // a folder stands at the copy's place
  // Without Hash, gone-with-copy.txt would pass as up to date by length and time, and its missing
  // source would go unnoticed.
  settings_.Hash = true;
  ScanSources();
  // Removed only after the scan, so that both entries are still in FileList and fail when their
  // turn comes.
  std::filesystem::remove(src("gone-with-copy.txt"));
  std::filesystem::remove(src("gone.txt"));
  // Keyed by source path, so the loop does not depend on the order in which the scan lists the
  // files.
  const std::map<std::string, int> kReasons = {
      {src("gone-with-copy.txt"), ENOENT}, {src("gone.txt"), ENOENT}, {src("blocked.txt"), EISDIR}};
  ASSERT_EQ(engine_.FileCount, 3);
  for (int i = 0; i < engine_.FileCount; ++i) {
    const Dateirec& entry = engine_.FileList[static_cast<size_t>(i)];
    SCOPED_TRACE(entry.FileName);
    const int lines_before = engine_.RunMessages.Count();
    // The scan saw an up-to-date copy of gone-with-copy.txt: no copy is tried, and its content
    // check is what fails.
    EXPECT_EQ(Entry(i), entry.FileName != src("gone-with-copy.txt"));
    ASSERT_EQ(engine_.RunMessages.Count(), lines_before + 1);
    EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
              "Error at: " + entry.FileName + " → " + entry.Destname + " (" +
                  std::strerror(kReasons.at(entry.FileName)) + ")");
  }
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_EQ(engine_.Tally.errors, 3);
  // A source that has vanished must not take its last good copy with it.
  EXPECT_EQ(ReadFile(copy_of("gone-with-copy.txt")), "12345678");
}

TEST_F(BackupRunTest, SymlinkInTheBackupIsReplacedNotWrittenThrough) {
  WriteFile(src("f.txt"), "source");
  WriteFile(dir_ / "elsewhere.txt", "outside");
  // Writing or changing the mode through the link would show here: the file outside has to keep
  // both its text and its 0444.
  chmod((dir_ / "elsewhere.txt").c_str(), 0444);
  testing::MakeDirs(std::filesystem::path(copy_of("f.txt")).parent_path().string());
  std::filesystem::create_symlink(dir_ / "elsewhere.txt", copy_of("f.txt"));
  ScanSources();
  EXPECT_TRUE(Entry(0));
  EXPECT_FALSE(std::filesystem::is_symlink(copy_of("f.txt")));
  EXPECT_EQ(ReadFile(copy_of("f.txt")), "source");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere.txt"), "outside");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "elsewhere.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(BackupDecisionTest, DecidesFromSourceCopyAndGranularity) {
  using Rounding = TimeGranularity::Rounding;
  // The second is odd and has a fraction, so each granularity gives another result: whole seconds
  // round it down to 1,700,000,001 and two-second steps to 1,700,000,000.
  const FileStat source{EntryKind::kFile, 10, {1'700'000'001, 123'456'789}, 0644, 1000, 1000};
  // Builds a copy's data from the source's with only the given change, so a case differs from an
  // up-to-date copy in just what its lambda sets.
  const auto with = [&](auto change) {
    FileStat copy = source;
    change(copy);
    return std::optional<FileStat>(copy);
  };
  const TimeGranularity exact{};
  const TimeGranularity seconds{1'000'000'000, Rounding::kDown};
  const TimeGranularity fat{2'000'000'000, Rounding::kDown};
  const struct {
    const char* name;
    std::optional<FileStat> source;
    std::optional<FileStat> copy;
    TimeGranularity granularity;
    BackupAction action;
    // Cases that name no owners run with kNotKept, where a different owner alone is no reason to
    // copy.
    Owners owners = Owners::kNotKept;
  } kCases[] = {
      {"no copy", source, std::nullopt, exact, BackupAction::kCopy},
      {"same length and time", source, source, exact, BackupAction::kNone},
      {"copy one nanosecond older", source, with([](FileStat& c) { --c.mtime.tv_nsec; }), exact,
       BackupAction::kReplace},
      {"copy newer", source, with([](FileStat& c) { ++c.mtime.tv_sec; }), exact,
       BackupAction::kNone},
      {"length differs", source, with([](FileStat& c) { c.size = 11; }), exact,
       BackupAction::kReplace},
      {"source cannot be looked at", std::nullopt, source, exact, BackupAction::kReplace},
      {"a link of the same length stands at the copy's place", source,
       with([](FileStat& c) { c.kind = EntryKind::kLink; }), exact, BackupAction::kCopy},
      {"a folder stands there", source, with([](FileStat& c) { c.kind = EntryKind::kFolder; }),
       exact, BackupAction::kCopy},
      {"whole seconds kept by the target", source, with([](FileStat& c) {
         // The source's 1,700,000,001.123456789 rounds down to this very time, so the lost
         // fraction does not make the copy older.
         c.mtime = {1'700'000'001, 0};
       }),
       seconds, BackupAction::kNone},
      {"whole seconds kept, copy a second older", source, with([](FileStat& c) {
         // One second below the rounded source time of 1,700,000,001: older even by the target's
         // own measure.
         c.mtime = {1'700'000'000, 0};
       }),
       seconds, BackupAction::kReplace},
      {"two seconds kept (FAT)", source, with([](FileStat& c) {
         // The time that was too old for whole seconds is up to date here, since two-second steps
         // round the source down to 1,700,000,000.
         c.mtime = {1'700'000'000, 0};
       }),
       fat, BackupAction::kNone},
      {"the same copy on a target that keeps nanoseconds", source, with([](FileStat& c) {
         // With no rounding, the missing 123,456,789 ns make this copy older, although the same
         // time passed on the target that keeps whole seconds.
         c.mtime = {1'700'000'001, 0};
       }),
       exact, BackupAction::kReplace},
      {"set-user-ID copy of another owner", source, with([](FileStat& c) {
         // A set-user-ID program runs with its owner's rights, here user 0 instead of the source's
         // 1000. It is replaced even though owners are not kept and length and time agree.
         c.mode = 04755;
         c.owner = 0;
       }),
       exact, BackupAction::kReplace},
      {"set-group-ID copy of another group", source, with([](FileStat& c) {
         c.mode = 02755;
         c.group = 0;
       }),
       exact, BackupAction::kReplace},
      {"set-user-ID copy of the source's owner, the bit since removed from the source", source,
       with([](FileStat& c) { c.mode = 04644; }), exact, BackupAction::kAttributes},
      {"set-user-ID source and copy of the same owner", with([](FileStat& c) { c.mode = 04755; }),
       with([](FileStat& c) { c.mode = 04755; }), exact, BackupAction::kNone},
      {"another owner without set-ID bits", source, with([](FileStat& c) { c.owner = 0; }), exact,
       BackupAction::kNone},
      // Its content may be another owner's: never handed over by an attribute step alone.
      {"another owner, owners kept: copied anew", source, with([](FileStat& c) { c.owner = 0; }),
       exact, BackupAction::kReplace, Owners::kKept},
      {"another group, owners kept: copied anew", source, with([](FileStat& c) { c.group = 0; }),
       exact, BackupAction::kReplace, Owners::kKept},
      {"mode changed, owners kept", source, with([](FileStat& c) { c.mode = 0600; }), exact,
       BackupAction::kAttributes, Owners::kKept},
      {"mode changed", source, with([](FileStat& c) { c.mode = 0600; }), exact,
       BackupAction::kAttributes},
      {"set-ID bits left off for another owner", with([](FileStat& c) { c.mode = 06755; }),
       with([](FileStat& c) {
         // This is what a copy looks like when its owner could not be kept and the set-ID bits
         // were left off. Taking the missing bits for a changed mode would have every run work on
         // it again.
         c.mode = 0755;
         c.owner = 0;
       }),
       exact, BackupAction::kNone},
      {"mode changed and the copy older: replaced", source, with([](FileStat& c) {
         // Both the mode and the time differ: setting attributes alone would leave the old
         // content, so replacing wins.
         c.mode = 0600;
         --c.mtime.tv_sec;
       }),
       exact, BackupAction::kReplace},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecideBackup(c.source, c.copy, c.granularity, c.owners), c.action);
  }
}

// TZ set for the object's lifetime, and the C library's time zone with it.
class ScopedTimeZone {
 public:
  // env_ sets TZ before the body runs; tzset then makes the C library take up the new value.
  explicit ScopedTimeZone(const char* zone) : env_("TZ", zone) { tzset(); }

 private:
  // Members are destroyed in reverse order of declaration, so reload_ has to stay above env_: env_
  // restores TZ first, and only then does this destructor call tzset. Swapped, the test's zone
  // would stay in force for later tests.
  struct Reload {
    ~Reload() { tzset(); }  // after env_ has put TZ back
  } reload_;
  testing::ScopedEnv env_;
};

// In the hour that repeats when daylight saving time ends, two moments an hour apart have the
// same local time: compared as moments, the changed file is backed up.
TEST_F(BackupRunTest, ChangeInTheRepeatedHourIsBackedUp) {
  const ScopedTimeZone berlin("Europe/Berlin");
  const std::time_t first_0230 = 1698539400;   // 2023-10-29 02:30 CEST
  const std::time_t second_0230 = 1698543000;  // 2023-10-29 02:30 CET, an hour later
  // Guards the setup: if the zone could not be loaded, the two moments would have different local
  // times and the test would prove nothing.
  ASSERT_EQ(TimespecToDateTime({first_0230, 0}), TimespecToDateTime({second_0230, 0}));
  WriteFile(src("f.txt"), "new text");
  SetMtime(src("f.txt"), second_0230);
  // Both texts have 8 bytes, so only the times, 3600 seconds apart, can tell the files apart.
  WriteFile(copy_of("f.txt"), "old text");
  SetMtime(copy_of("f.txt"), first_0230);
  ScanSources();
  EXPECT_TRUE(Entry(0));
  EXPECT_EQ(ReadFile(copy_of("f.txt")), "new text");
  EXPECT_EQ(engine_.ResultCount, 1);
}

// A link in the backup whose own length equals the source's is no copy: it is replaced.
TEST_F(BackupRunTest, LinkOfTheSourcesLengthAtTheCopysPlaceIsReplaced) {
  const std::string link_target = dir_ / "elsewhere/linked";
  WriteFile(link_target, "outside");
  // A symbolic link's own size is the length of the path it holds. Giving the source that many
  // bytes makes the two lengths agree.
  WriteFile(src("f.txt"), std::string(link_target.size(), 'x'));
  testing::MakeDirs(std::filesystem::path(copy_of("f.txt")).parent_path().string());
  std::filesystem::create_symlink(link_target, copy_of("f.txt"));
  struct stat st {};
  ASSERT_EQ(lstat(copy_of("f.txt").c_str(), &st), 0);
  // Makes the source 100 seconds older than the link itself, so neither length nor time asks for a
  // copy; only the kind of the entry does.
  SetMtime(src("f.txt"), st.st_mtim.tv_sec - 100);
  ScanSources();
  EXPECT_TRUE(Entry(0));
  EXPECT_FALSE(std::filesystem::is_symlink(copy_of("f.txt")));
  EXPECT_EQ(ReadFile(copy_of("f.txt")), std::string(link_target.size(), 'x'));
  EXPECT_EQ(ReadFile(link_target), "outside");
}

// A link placed inside the backup, where a folder is expected, leads no copy outside it.
TEST_F(BackupRunTest, LinkOnTheWayInTheBackupGivesAnErrorAndWritesNothingOutside) {
  WriteFile(src("sub/f.txt"), "source");
  testing::MakeDirs(dir_ / "outside");
  // The slash binds before the plus, so this is the backup folder followed by the source's full
  // path: with dir_ at /tmp/t it gives /tmp/t/backup/tmp/t/src.
  const std::string copies = dir_ / "backup" + dir_ / "src";
  testing::MakeDirs(copies);
  std::filesystem::create_symlink(dir_ / "outside", copies + "/sub");
  ScanSources();
  // True says that a copy was tried, not that it succeeded; the failure shows in the log line and
  // in a ResultCount of 0.
  EXPECT_TRUE(Entry(0));
  EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
            "Error at: " + src("sub/f.txt") + " → " + copy_of("sub/f.txt") +
                " (a link stands in place of a folder)");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "outside"));
  EXPECT_EQ(engine_.ResultCount, 0);
}

// Run as root, a copy keeps its source's owner and group, set-ID bits too; a set-ID copy of
// another owner, left by an earlier version, is replaced.
TEST_F(BackupRunTest, OwnerAndSetIdBitsAreKeptWhenRunAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "keeping another user's owner needs root";
  WriteFile(src("tool"), "#!/bin/sh\n");
  ASSERT_EQ(chown(src("tool").c_str(), 65534, 65534), 0);
  // The mode is set after the owner because changing the owner of an executable file clears its
  // set-ID bits on Linux.
  ASSERT_EQ(chmod(src("tool").c_str(), 06755), 0);
  WriteFile(copy_of("tool"), "#!/bin/sh\n");
  ASSERT_EQ(chmod(copy_of("tool").c_str(), 06755), 0);  // root's, as earlier versions left it
  struct stat source {};
  ASSERT_EQ(stat(src("tool").c_str(), &source), 0);
  // With equal bytes and equal times, the copy's owner and group are all that is left to call for
  // a replacement.
  SetMtime(copy_of("tool"), source.st_mtim.tv_sec, source.st_mtim.tv_nsec);
  ScanSources();
  EXPECT_TRUE(Entry(0));
  struct stat copy {};
  ASSERT_EQ(stat(copy_of("tool").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_uid, 65534u);
  EXPECT_EQ(copy.st_gid, 65534u);
  EXPECT_EQ(copy.st_mode & 07777, 06755u);
}

// A target that refuses owners gets the data without set-ID bits; the log says so once per run.
// The sources belong to another user, whose owner the copies have to be given.
TEST_F(BackupRunTest, RefusedOwnersLeaveSetIdBitsOffAndAreNotedOnce) {
  for (const char* name : {"a", "b"}) {
    WriteFile(src(name), name);
    ASSERT_EQ(chown(src(name).c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(src(name).c_str(), 04755), 0);
  }
  ScanSources();
  testing::FaultOs os;
  os.FailNth(testing::OsCall::kChown, 1, EPERM);
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(RunBackup(engine_, 0));
  }
  // The first copy's owner was refused; a real target refuses every one.
  ASSERT_EQ(engine_.FileCount, 2);
  for (int i = 0; i < engine_.FileCount; ++i) {
    const Dateirec& entry = engine_.FileList[static_cast<size_t>(i)];
    struct stat copy {};
    ASSERT_EQ(stat(entry.Destname.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, i == 0 ? 0755u : 04755u) << entry.Destname;
  }
  const std::string note = "Owners could not be kept on this target: " + dir_ / "backup/" + " (" +
                           std::strerror(EPERM) + "); set-ID bits were left off";
  EXPECT_EQ(std::ranges::count(engine_.RunMessages.Lines().value(), note), 1);
  // A refused owner is no failure: both files count as copied and the tally stays clean of errors.
  EXPECT_EQ(engine_.ResultCount, 2);
  EXPECT_EQ(engine_.Tally.errors, 0);
}

// On a target that keeps times in steps of two seconds (FAT without FUSE), the copies' times are
// the sources' times rounded down; compared as the target stores them, a second run finds every
// copy up to date.
TEST_F(BackupRunTest, ASecondRunOnATargetThatRoundsTimesCopiesNothing) {
  const struct {
    const char* name;
    long nanoseconds;
    std::time_t seconds;
  } kSources[] = {
      {"odd second", 123'456'789, kSourceTime + 1},
      {"even second", 999'999'999, kSourceTime},
      {"whole odd second", 0, kSourceTime + 3},
  };
  for (const auto& source : kSources) {
    WriteFile(src(source.name), source.name);
    SetMtime(src(source.name), source.seconds, source.nanoseconds);
  }
  testing::CoarseTimesOs os;
  const ScopedOs installed(os);
  // Both runs scan anew. The second one compares the sources with the rounded times that the first
  // left on the target, and has to find nothing to do.
  for (const int expected_copies : {3, 0}) {
    SCOPED_TRACE(expected_copies == 0 ? "second run" : "first run");
    ScanSources();
    EXPECT_TRUE(RunBackup(engine_, 0));
    EXPECT_EQ(engine_.ResultCount, expected_copies);
    EXPECT_EQ(engine_.Tally.errors, 0);
  }
  for (const auto& source : kSources) {
    SCOPED_TRACE(source.name);
    struct stat copy {};
    ASSERT_EQ(stat(copy_of(source.name).c_str(), &copy), 0);
    // Worked through: 1700000001 and 1700000000 are both stored as 1700000000, and 1700000003 as
    // 1700000002, with the nanoseconds dropped.
    EXPECT_EQ(copy.st_mtim.tv_sec, source.seconds - source.seconds % 2);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 0);
  }
}

// An Os that appends to the source whenever its content is read (cloned, copied in the kernel or
// read), the first `changes` times: a file written to during its copy. It counts the waits and
// does not sleep.
class ChangingOs : public OsWrapper {
 public:
  ChangingOs(std::string source, int changes)
      : OsWrapper(CurrentOs()), source_(std::move(source)), changes_(changes) {}
  int Ficlone(int dest_fd, int source_fd) override {
    // The source grows before the call is passed on, so the change falls inside the copy, after
    // the run has begun on the file.
    Change();
    return OsWrapper::Ficlone(dest_fd, source_fd);
  }
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset, size_t length,
                        unsigned flags) override {
    Change();
    return OsWrapper::CopyFileRange(in_fd, in_offset, out_fd, out_offset, length, flags);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    Change();
    return OsWrapper::Read(fd, buffer, size);
  }
  // Returns 0 as a completed sleep would, so the caller goes on at once and the test can count its
  // waits.
  int Nanosleep(const timespec*, timespec*) override {
    ++waits;
    return 0;
  }

  int waits = 0;

 private:
  void Change() {
    // One budget shared by the three ways of reading; once it is used up, the calls pass through
    // with the source left alone.
    if (changes_ == 0) return;
    --changes_;
    // The temporary stream is flushed and closed at the end of this statement, so the added text
    // is in the file before the wrapped call reads it. It does not go through this Os, so it
    // cannot trigger another change.
    std::ofstream(source_, std::ios::app) << " and more";
  }

  std::string source_;
  int changes_;
};

// A file that changes during each of its copies: the copy is made once more after a wait, and
// then it is an error.
TEST_F(BackupRunTest, FileChangedWhileCopiedIsAnErrorAndTheOldCopyStays) {
  WriteFile(src("log.txt"), "growing");
  WriteFile(copy_of("log.txt"), "old copy");
  ScanSources();
  // One attempt may use up several changes, for instance a refused clone followed by a read, so
  // the number is far more than two attempts need.
  ChangingOs os(src("log.txt"), 1000);
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(Entry(0));
  }
  EXPECT_EQ(os.waits, 1);
  EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
            "Error at: " + src("log.txt") + " → " + copy_of("log.txt") + " (changed while copied)");
  EXPECT_EQ(ReadFile(copy_of("log.txt")), "old copy");
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_EQ(engine_.Tally.errors, 1);
  // The failed attempts must leave no temporary file beside the old copy.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "backup" + dir_ / "src")) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename())) << entry.path();
  }
}

// A file saved once while it was copied is copied again after a short wait, as it stands then.
TEST_F(BackupRunTest, FileChangedOnceWhileCopiedIsCopiedAgainAsItStandsThen) {
  WriteFile(src("log.txt"), "growing");
  WriteFile(copy_of("log.txt"), "old copy");
  ScanSources();
  ChangingOs os(src("log.txt"), 1);
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(Entry(0));
  }
  EXPECT_EQ(os.waits, 1);
  // The single change is spent on the first attempt, so the second one finds the source still and
  // takes it with the added text.
  EXPECT_EQ(ReadFile(copy_of("log.txt")), "growing and more");
  EXPECT_EQ(engine_.ResultCount, 1);
  EXPECT_EQ(engine_.Tally.errors, 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "backup" + dir_ / "src")) {
    EXPECT_FALSE(IsCopyTempName(entry.path().filename())) << entry.path();
  }
}

// What a run wrote reaches the disk before it says finished: one syncfs for the run, and a
// failure of it is an error that keeps the run from counting as complete.
TEST_F(BackupRunTest, RunSyncsOnceBeforeItsFinishLine) {
  for (const char* name : {"a", "b", "c/d"}) WriteFile(src(name), name);
  ScanSources();
  testing::FaultOs os;
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(RunBackup(engine_, 0));
  }
  EXPECT_EQ(os.Calls(testing::OsCall::kSyncfs), 1);

  // Without the earlier copies, the second run has three files to copy again, as its finish line
  // expects.
  std::filesystem::remove_all(dir_ / "backup");
  ScanSources();
  os.FailNth(testing::OsCall::kSyncfs, 1, EIO);
  {
    const ScopedOs installed(os);
    EXPECT_FALSE(RunBackup(engine_, 0));
  }
  const std::vector<std::string>& lines = engine_.RunMessages.Lines().value();
  // The sync error comes just before the finish line, which still reports three copies: the files
  // were copied, yet RunBackup returns false.
  EXPECT_EQ(lines[lines.size() - 2], "Error at: " + dir_ / "backup/ (" + std::strerror(EIO) + ")");
  EXPECT_TRUE(lines.back().ends_with(": Backup finished 3 Files copied")) << lines.back();
}

// Once the target refused to clone a file, the run copies the others without trying again.
TEST_F(BackupRunTest, RefusedCloningIsTriedOncePerRun) {
  for (const char* name : {"a", "b", "c/d"}) WriteFile(src(name), name);
  ScanSources();
  testing::FaultOs os;
  // Only the first clone is made to fail. A second try would reach the real call and still be
  // counted, so a count of 1 shows that the run gave up cloning for the later files, also in
  // another folder.
  os.FailNth(testing::OsCall::kClone, 1, EXDEV);
  {
    const ScopedOs installed(os);
    EXPECT_TRUE(RunBackup(engine_, 0));
  }
  EXPECT_EQ(os.Calls(testing::OsCall::kClone), 1);
  EXPECT_EQ(engine_.ResultCount, 3);
  for (const char* name : {"a", "b", "c/d"}) EXPECT_EQ(ReadFile(copy_of(name)), name);
}

// Folders that the backup creates are as private as the folders they mirror.
TEST_F(BackupRunTest, CreatedFoldersMirrorTheSourcesPermissions) {
  WriteFile(src(".ssh/id_ed25519"), "key");
  WriteFile(src("public/readme"), "hello");
  ASSERT_EQ(chmod(src(".ssh").c_str(), 0700), 0);
  ASSERT_EQ(chmod(src("public").c_str(), 0755), 0);
  ScanSources();
  EXPECT_TRUE(RunBackup(engine_, 0));
  const auto mode = [](const std::string& path) {
    struct stat st {};
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a lambda
    // that returns the mode.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(copy_of(".ssh")), 0700u);
  EXPECT_EQ(mode(copy_of("public")), 0755u);
  EXPECT_EQ(mode(dir_ / "backup"), 0700u);  // created by the first backup
}

TEST_F(BackupRunTest, RunProcessesMessagesEveryHundredEntriesAndLogsItsEnds) {
  for (int i = 0; i < 250; ++i) WriteFile(src("f" + std::to_string(i)), "x");
  ScanSources();
  // Reset after the scan, so that only the run's own calls count: with 250 entries they fall after
  // the 100th and the 200th.
  host_.messages_processed = 0;
  RunBackup(engine_, 0);
  EXPECT_EQ(host_.messages_processed, 2);
  EXPECT_EQ(engine_.ResultCount, 250);
  EXPECT_EQ(engine_.FileIndex, 250);
  const auto& lines = engine_.RunMessages.Lines().value();
  // The run adds 252 lines: its start line, one for each of the 250 copies, and its finish line.
  const size_t start = lines.size() - 252;
  EXPECT_NE(lines[start].find(": Start Backup"), std::string::npos);
  EXPECT_NE(lines.back().find(": Backup finished 250 Files copied"), std::string::npos);
}

TEST_F(BackupRunTest, AbortStopsTheRunWithAStopLine) {
  for (int i = 0; i < 250; ++i) WriteFile(src("f" + std::to_string(i)), "x");
  ScanSources();
  // Set after the scan, so it is the run that gets aborted. It fires at the first processing of
  // messages, after 100 entries, which makes FileList[99] the last one copied.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  EXPECT_FALSE(RunBackup(engine_, 0));
  EXPECT_EQ(engine_.FileIndex, 100);
  EXPECT_EQ(engine_.ResultCount, 100);
  const std::vector<std::string>& lines = engine_.RunMessages.Lines().value();
  const Dateirec& last = engine_.FileList[99];
  EXPECT_EQ(lines[lines.size() - 2], last.FileName + " → " + last.Destname);
  EXPECT_TRUE(lines.back().ends_with(": Backup stopped, 100 Files copied")) << lines.back();
}

TEST_F(BackupRunTest, CopyProgressShowsTheCountThenTheFinishText) {
  engine_.FileCount = 3;
  // Differs from FileCount, so the captions show which number is used where: the finish text gives
  // the 2 files copied, the progress text the 3 entries.
  engine_.ResultCount = 2;
  // A running timer lets the test see that progress at entry 1 of 3 leaves it alone and that
  // reaching the last entry stops it.
  host_.StartTimer(1000, [] {});
  engine_.FileIndex = 1;
  CopyProgress(engine_, RunKind::kBackup);
  EXPECT_TRUE(host_.timer);
  engine_.FileIndex = 3;
  CopyProgress(engine_, RunKind::kBackup);
  EXPECT_FALSE(host_.timer);
  CopyProgress(engine_, RunKind::kRestore);
  EXPECT_EQ(host_.captions,
            (std::vector<std::string>{"Copy File 1 of 3", "Copy File 3 of 3",
                                      "Backup finished 2 files copied", "Copy File 3 of 3",
                                      "Restore finished 2 Files write back"}));
}

}  // namespace
}  // namespace korvisto
