// How finely a file system stores modification times, and what a time becomes when stored there.
//
// ext4, XFS and Btrfs keep nanoseconds; NTFS and SMB shares 100 ns; exFAT 10 ms, its FUSE driver
// and many sshfs servers whole seconds; FAT two seconds. A copy on such a target carries its
// source's time only as finely as the target stores it, so a copy is up to date when its time
// is not older than the source's time as the target would store it.
#pragma once

#include <cstdint>
#include <ctime>

namespace korvisto {

// A step that divides a second, or a whole number of seconds.
struct TimeGranularity {
  enum class Rounding {
    kDown,  // a stored time is the latest multiple of `nanoseconds` not after the time
    kUp,    // the earliest multiple not before it
  };
  int64_t nanoseconds = 1;
  Rounding rounding = Rounding::kDown;
  // false: the file system accepted a time and kept none of it (some FUSE file systems).
  bool kept = true;

  bool operator==(const TimeGranularity&) const = default;
};

// `time` as a file system of `granularity` stores it (also before 1970).
timespec AsStored(const timespec& time, TimeGranularity granularity);

// Whether `a` is earlier than `b`.
bool Earlier(const timespec& a, const timespec& b);

// The granularity that explains how a file system stored `set` as `stored`: the finest of 1 ns,
// 100 ns, 1 µs, 1 ms, 10 ms, 1 s and 2 s, rounding down or up, under which `set` becomes
// `stored`; 1 ns when none does (the file system did something else: its times are taken as they
// are), and not `kept` when `stored` is more than a day from `set`. `set` should have
// an odd second and an odd nanosecond, so that every candidate tells.
TimeGranularity GranularityFromProbe(const timespec& set, const timespec& stored);

// The time that ProbeTimeGranularity sets on its probe file.
inline constexpr timespec kProbeTime{1'700'000'001, 123'456'789};

// Finds the granularity of the file system of the folder open at `folder_fd`: sets kProbeTime
// on a new temporary file there (TempFile), reads the time back and removes the file. 1 ns when
// the probe cannot be made (a read-only target, times that cannot be set).
TimeGranularity ProbeTimeGranularity(int folder_fd);

}  // namespace korvisto
