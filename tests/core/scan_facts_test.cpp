/*
 * Checks that what a scan saw of a source and its copy can stand in for a fresh look at the disk.
 * The first test packs pairs of FileStat into one FactsStore and unpacks them with the entry's
 * length and time. The fixture tests scan real folders, read the facts back from the engine's file
 * list, and compare them and the backup decision with what the disk gives at run time.
 * ExpectSameStat is the field by field comparison that the packing test and the decision test
 * share.
 */
#include "core/scan/scan_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/runs/backup_run.h"
#include "core/runs/job_scan.h"
#include "support/engine_fixture.h"

namespace korvisto {
namespace {

using testing::AppendEntry;
using testing::MakeDirs;
using testing::SetMtime;
using testing::WriteFile;

// Two absent stats count as equal. The ASSERT leaves only this helper, so a caller goes on to its
// next comparison after a mismatch.
void ExpectSameStat(const std::optional<FileStat>& a, const std::optional<FileStat>& b) {
  ASSERT_EQ(a.has_value(), b.has_value());
  if (!a) return;
  EXPECT_EQ(a->kind, b->kind);
  EXPECT_EQ(a->size, b->size);
  EXPECT_EQ(a->mtime.tv_sec, b->mtime.tv_sec);
  EXPECT_EQ(a->mtime.tv_nsec, b->mtime.tv_nsec);
  EXPECT_EQ(a->mode, b->mode);
  EXPECT_EQ(a->owner, b->owner);
  EXPECT_EQ(a->group, b->group);
  EXPECT_EQ(a->device, b->device);
  EXPECT_EQ(a->inode, b->inode);
  EXPECT_EQ(a->links, b->links);
}

TEST(FactsStoreTest, GivesBackWhatWasPacked) {
  // The seconds are negative while the nanoseconds count forward: {-5, 999'999'999} is
  // -4,000,000,001 ns from the epoch. The size needs more than 32 bits, and the mode carries the
  // set-user-ID and set-group-ID bits.
  const FileStat file{
      EntryKind::kFile, 1234567890123, {-5, 999'999'999}, 06755, 65534, 4000, 2049, 0x1234'5678, 1};
  const FileStat link{EntryKind::kLink, 7, {1'700'000'000, 1}, 0777, 0, 0, 2049, 12, 1};
  // A copy's facts hold no identity (ScanFacts::copy).
  FileStat file_copy = file;
  file_copy.device = file_copy.inode = 0;
  FileStat link_copy = link;
  link_copy.device = link_copy.inode = 0;
  // Inode numbers beyond 32 bits (as XFS and btrfs give), which share their low half.
  FileStat high_inode = file;
  // Cut to 32 bits this would be 0x1234'5678, the inode of `file`, so a lost upper half shows as a
  // mismatch.
  high_inode.inode = 0x5'1234'5678;
  FileStat highest_inode = file;
  highest_inode.inode = std::numeric_limits<ino_t>::max();
  FileStat hard_linked = file;
  hard_linked.links = 3;
  FileStat newer = file_copy;
  // The smallest possible step, 999,999,998 ns against 999,999,999, so a store that rounds times
  // would fail here.
  newer.mtime.tv_nsec -= 1;
  FileStat other_owner = file;
  other_owner.owner = 0;
  FileStat copy_of_other_owner = file_copy;
  copy_of_other_owner.owner = 0;
  FileStat copy_with_identity = file;  // not as a scan gives one, but kept all the same
  copy_with_identity.inode = 99;
  FileStat ancient = file;  // before 1677: beyond 64 bits of nanoseconds
  // In nanoseconds this is about -10^19, below the 64-bit minimum of about -9.2 * 10^18.
  ancient.mtime = {-10'000'000'000, 5};
  FileStat far = file;  // after 2262
  far.mtime = {10'000'000'000, 0};
  // The time of the entry, as the walk listed the source.
  const int64_t listed = EpochNanoseconds(file.mtime).value();
  // An entry's length and time usually equal those of its source, but a source can change between
  // the listing and the look at it. The cases that are off by one make sure that the source's own
  // size and time come back then, not the listed ones. Times beyond 64 bits are listed as the
  // lowest or highest value.
  const struct {
    const char* name;
    ScanFacts facts;
    int64_t length;  // of the entry, as the scan listed the source
    int64_t time;
  } kCases[] = {
      {"source and copy alike", {file, file_copy}, file.size, listed},
      {"no copy", {file, std::nullopt}, file.size, listed},
      {"a link at the copy's place", {file, link_copy}, file.size, listed},
      {"a copy one nanosecond older", {file, newer}, file.size, listed},
      {"a copy of another owner", {file, copy_of_other_owner}, file.size, listed},
      {"a copy with an identity", {file, copy_with_identity}, file.size, listed},
      {"source not looked at", {std::nullopt, link_copy}, 3, listed},
      {"nothing looked at", {std::nullopt, std::nullopt}, 0, 0},
      {"source of another length than listed", {file, file_copy}, file.size - 1, listed},
      {"source of another time than listed", {file, file_copy}, file.size, listed + 1},
      {"source before 1677", {ancient, file_copy}, file.size, std::numeric_limits<int64_t>::min()},
      {"source after 2262", {far, std::nullopt}, file.size, std::numeric_limits<int64_t>::max()},
      {"source of other attributes", {other_owner, file_copy}, file.size, listed},
      {"an inode beyond 32 bits", {high_inode, file_copy}, file.size, listed},
      {"the highest inode", {highest_inode, std::nullopt}, file.size, listed},
      {"an inode beyond 32 bits, copy older", {high_inode, newer}, file.size, listed},
      {"a file of several names", {hard_linked, file_copy}, file.size, listed},
      {"a link as the source", {link, link_copy}, link.size, EpochNanoseconds(link.mtime).value()},
  };
  FactsStore store;
  // Empty packed facts give no ScanFacts at all. That differs from the case "nothing looked at",
  // which does unpack, to facts with neither source nor copy.
  EXPECT_FALSE(store.Unpack({}, 0, 0));
  // All packed first, so that each case shares the store's tables with the others.
  std::vector<FactsStore::PackedFacts> packed;
  for (const auto& c : kCases) packed.push_back(store.Pack(c.facts, c.length, c.time));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    // Unpack gets the same length and time as Pack did for this entry; the packed facts are read
    // together with them.
    const std::optional<ScanFacts> unpacked =
        store.Unpack(packed[i], kCases[i].length, kCases[i].time);
    ASSERT_TRUE(unpacked);
    ExpectSameStat(unpacked->source, kCases[i].facts.source);
    ExpectSameStat(unpacked->copy, kCases[i].facts.copy);
  }
}

class ScanFactsTest : public testing::EngineFixture {};

// Deciding from what the scan saw gives what looking at source and copy at run time gives.
TEST_F(ScanFactsTest, DecisionsFromTheScanEqualThoseFromLookingAgain) {
  enum class Copy { kMissing, kSame, kOlder, kOtherSize, kLink, kFolder, kSetIdOfAnother };
  // A link or a folder at the copy's place counts as no copy, so the action is kCopy and not
  // kReplace.
  const struct {
    const char* name;
    Copy copy;
    BackupAction action;
  } kCases[] = {
      {"copy missing", Copy::kMissing, BackupAction::kCopy},
      {"copy the same", Copy::kSame, BackupAction::kNone},
      {"copy older", Copy::kOlder, BackupAction::kReplace},
      {"copy of another size", Copy::kOtherSize, BackupAction::kReplace},
      {"a link at the copy's place", Copy::kLink, BackupAction::kCopy},
      {"a folder at the copy's place", Copy::kFolder, BackupAction::kCopy},
      {"set-user-ID copy of another owner", Copy::kSetIdOfAnother, BackupAction::kReplace},
  };
  constexpr std::time_t kTime = 1'700'000'000;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only root may give a file to another user, so for others this case is passed over before
    // anything is set up.
    if (c.copy == Copy::kSetIdOfAnother && geteuid() != 0) continue;  // giving files away
    // Each case starts from empty folders: the folder that kFolder leaves at the copy's path would
    // be in the way of the file that the next case writes there.
    std::filesystem::remove_all(dir_ / "src");
    std::filesystem::remove_all(target());
    WriteFile(src("f.txt"), "source");
    SetMtime(src("f.txt"), kTime, 500);
    const std::string copy = copy_of("f.txt");
    MakeDirs(std::filesystem::path(copy).parent_path());
    switch (c.copy) {
      case Copy::kMissing:
        break;
      case Copy::kSame:
      case Copy::kOlder:
      case Copy::kOtherSize:
      case Copy::kSetIdOfAnother:
        WriteFile(copy, c.copy == Copy::kOtherSize ? "other size" : "source");
        // The older copy differs only below the second, 499 against 500, so a comparison of whole
        // seconds would take it for the same.
        SetMtime(copy, kTime, c.copy == Copy::kOlder ? 499 : 500);
        if (c.copy == Copy::kSetIdOfAnother) {
          // The owner changes first because chown can clear the set-user-ID bit, which the chmod
          // after it then sets.
          ASSERT_EQ(chown(copy.c_str(), 65534, 65534), 0);
          ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
        }
        break;
      case Copy::kLink:
        // The link leads to the source itself. A look that followed it would find a file equal to
        // the source and decide that nothing is to be done.
        std::filesystem::create_symlink(src("f.txt"), copy);
        break;
      case Copy::kFolder:
        MakeDirs(copy);
        break;
    }
    // The copy has to be in place before the scan, which records its state along with that of the
    // source.
    ScanSources();
    ASSERT_EQ(engine_.FileCount, 1);
    const std::optional<ScanFacts> facts = engine_.FileList.Facts(0);
    ASSERT_TRUE(facts);
    RunTarget run_target(engine_, RunKind::kBackup, engine_.TargetBase);
    ExpectSameStat(facts->source, StatEntry(src("f.txt"), Links::kFollow));
    std::optional<FileStat> copy_now = run_target.Look(copy);
    if (copy_now) copy_now->device = copy_now->inode = 0;  // which a copy's facts do not hold
    ExpectSameStat(facts->copy, copy_now);
    EXPECT_EQ(DecideBackup(facts->source, facts->copy, run_target.Granularity()), c.action);
    const bool needed = c.action != BackupAction::kNone;
    // Here the entry still has its facts; the same call further down is made for an entry without
    // them.
    EXPECT_EQ(NeedsBackup(engine_, 0, run_target).value(), needed);

    // Taken out before the reset empties the list. The entry appended next has the same names,
    // time and length but no facts, so NeedsBackup has to look at the disk and must reach the same
    // answer.
    const Dateirec scanned = engine_.FileList[0];
    engine_.ResetFileList();
    AppendEntry(engine_,
                {scanned.FileName, scanned.Destname, facts->source->mtime, scanned.Filelen});
    ASSERT_FALSE(engine_.FileList.Facts(0));
    EXPECT_EQ(NeedsBackup(engine_, 0, run_target).value(), needed);
  }
}

// A folder walked again (another mask, another row) may hold files whose copies the run makes
// before it reaches them again: their entries decide from what is on disk then.
TEST_F(ScanFactsTest, FilesOfAFolderWalkedAgainKeepNoFacts) {
  WriteFile(src("a.txt"), "a");
  // Both masks match a.txt, so it is listed twice, and only the first entry keeps facts.
  ScanSources("*.txt;a.*");
  ASSERT_EQ(engine_.FileCount, 2);
  EXPECT_TRUE(engine_.FileList.Facts(0));
  EXPECT_FALSE(engine_.FileList.Facts(1));
  EXPECT_TRUE(RunBackup(engine_, 0));
  // The first entry makes the copy and the second finds it there. With facts from the scan, the
  // second would still hold the copy for missing and back the file up again.
  EXPECT_EQ(engine_.ResultCount, 1);
}

}  // namespace
}  // namespace korvisto
