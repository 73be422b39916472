/*
 * Checks how the coarseness of a file system's time stamps is found and applied.
 * GranularityFromProbe compares a probe time with what came back and derives a step and a
 * direction, and AsStored rounds a time by them. Tables cover both without touching a disk, and
 * one test probes a real temporary folder.
 */
#include "core/platform/time_granularity.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/platform/descriptor.h"
#include "core/platform/file_copy.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using Rounding = TimeGranularity::Rounding;

constexpr int64_t kSecond = 1'000'000'000;

// The nanoseconds are not padded, so "1.5" means 5 ns past the second, not half a second. Equal
// texts still mean equal times.
std::string Show(const timespec& t) {
  return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
}

TEST(TimeGranularityTest, AsStoredRoundsTheWayTheFileSystemDoes) {
  // Rounding works on the whole time: 995 ms rounded up to 10 ms steps carries into the next
  // second, and 2 s steps fall on even seconds. Before 1970 the nanoseconds count forward from a
  // negative second, so {-3, 500'000'000} is -2.5 s; 2 s down gives -4 and 1 s up gives -2.
  const struct {
    const char* name;
    timespec time;
    TimeGranularity granularity;
    timespec stored;
  } kCases[] = {
      {"nanoseconds: unchanged", {1'700'000'001, 123'456'789}, {}, {1'700'000'001, 123'456'789}},
      {"100 ns down",
       {1'700'000'001, 123'456'789},
       {100, Rounding::kDown},
       {1'700'000'001, 123'456'700}},
      {"10 ms down (exFAT)",
       {1'700'000'001, 123'456'789},
       {10'000'000, Rounding::kDown},
       {1'700'000'001, 120'000'000}},
      {"10 ms up",
       {1'700'000'001, 123'456'789},
       {10'000'000, Rounding::kUp},
       {1'700'000'001, 130'000'000}},
      {"10 ms up into the next second",
       {1'700'000'001, 995'000'000},
       {10'000'000, Rounding::kUp},
       {1'700'000'002, 0}},
      {"1 s down", {1'700'000'001, 123'456'789}, {kSecond, Rounding::kDown}, {1'700'000'001, 0}},
      {"1 s up", {1'700'000'001, 123'456'789}, {kSecond, Rounding::kUp}, {1'700'000'002, 0}},
      {"2 s down (FAT)",
       {1'700'000'001, 123'456'789},
       {2 * kSecond, Rounding::kDown},
       {1'700'000'000, 0}},
      {"2 s up", {1'700'000'001, 123'456'789}, {2 * kSecond, Rounding::kUp}, {1'700'000'002, 0}},
      {"a stored time stays what it is, up or down",
       {1'700'000'000, 0},
       {2 * kSecond, Rounding::kUp},
       {1'700'000'000, 0}},
      {"before 1970, 2 s down", {-3, 500'000'000}, {2 * kSecond, Rounding::kDown}, {-4, 0}},
      {"before 1970, 1 s up", {-3, 500'000'000}, {kSecond, Rounding::kUp}, {-2, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const timespec stored = AsStored(c.time, c.granularity);
    EXPECT_EQ(Show(stored), Show(c.stored));
    // This matters most for rounding up, where a time already on a step must not move on to the
    // next one.
    EXPECT_EQ(AsStored(stored, c.granularity).tv_sec, stored.tv_sec);  // idempotent
    EXPECT_EQ(AsStored(stored, c.granularity).tv_nsec, stored.tv_nsec);
  }
}

// The order is strict, so equal moments are not earlier, and seconds decide before nanoseconds do.
TEST(TimeGranularityTest, EarlierComparesMoments) {
  EXPECT_TRUE(Earlier({10, 999'999'999}, {11, 0}));
  EXPECT_TRUE(Earlier({-1, 0}, {0, 0}));
  EXPECT_FALSE(Earlier({11, 0}, {11, 0}));
  EXPECT_FALSE(Earlier({11, 1}, {11, 0}));
}

// What the probe time comes back as on each kind of file system, and the rule it stands for.
TEST(TimeGranularityTest, ProbeTellsEachFileSystemApart) {
  // An odd second tells the coarse steps apart: it stays with 1 s down, drops to the even second
  // with 2 s down and rises by one with 1 s up. A time off by exactly 3600 s with its nanoseconds
  // intact counts as unrounded. The false in the last rows marks times that are not kept.
  const struct {
    const char* name;
    timespec stored;
    TimeGranularity granularity;
  } kCases[] = {
      {"ext4, XFS, Btrfs, tmpfs", kProbeTime, {}},
      {"NTFS, SMB", {1'700'000'001, 123'456'700}, {100, Rounding::kDown}},
      {"microseconds", {1'700'000'001, 123'456'000}, {1'000, Rounding::kDown}},
      {"exFAT", {1'700'000'001, 120'000'000}, {10'000'000, Rounding::kDown}},
      {"exFAT through FUSE, sshfs", {1'700'000'001, 0}, {kSecond, Rounding::kDown}},
      {"whole seconds rounded up", {1'700'000'002, 0}, {kSecond, Rounding::kUp}},
      {"FAT", {1'700'000'000, 0}, {2 * kSecond, Rounding::kDown}},
      {"a file system that keeps its own time: taken as it is", {1'700'003'601, 123'456'789}, {}},
      {"a file system that keeps no time: the moment of the probe",
       {1'790'000'000, 5},
       {1, Rounding::kDown, false}},
      {"a file system that keeps no time: none at all", {0, 0}, {1, Rounding::kDown, false}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GranularityFromProbe(kProbeTime, c.stored), c.granularity);
  }
}

TEST(TimeGranularityTest, ProbeOfALocalFolderFindsNanosecondsAndLeavesNothing) {
  testing::TempDir dir;
  const UniqueFd folder(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_GE(folder.get(), 0);
  // Holds only where the temporary folder lies on a file system with nanosecond times; a coarser
  // one gives another granularity.
  EXPECT_EQ(ProbeTimeGranularity(folder.get()), TimeGranularity{});
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace korvisto
