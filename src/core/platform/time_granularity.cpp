/*
 * Predicts the time a file system keeps for a given one, and works out its step and rounding from
 * a time set and read back. GranularityFromProbe runs AsStored for one candidate after another
 * until the result equals the time read back, so a change to AsStored's arithmetic also changes
 * what a probe finds. ProbeTimeGranularity supplies that pair of times from a temporary file.
 */
#include "core/platform/time_granularity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/platform/file_copy.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

timespec AsStored(const timespec& time, TimeGranularity granularity) {
  const int64_t step = granularity.nanoseconds;
  timespec stored = time;
  if (step < kNanosecondsPerSecond) {
    stored.tv_nsec -= time.tv_nsec % step;
  } else {
    const time_t seconds = static_cast<time_t>(step / kNanosecondsPerSecond);
    time_t rest = time.tv_sec % seconds;
    // The remainder takes the sign of tv_sec: -3 s at a 2 s step leaves -1, made 1 here, which
    // gives -4 and not -2.
    if (rest < 0) rest += seconds;  // before 1970
    stored = {time.tv_sec - rest, 0};
  }
  // A time already on a multiple must not move up a step.
  if (granularity.rounding == TimeGranularity::Rounding::kDown || Same(stored, time)) return stored;
  if (step < kNanosecondsPerSecond) {
    stored.tv_nsec += step;
    // 999999950 ns at step 100 rounds up to a full second, which is carried to keep tv_nsec in
    // range.
    if (stored.tv_nsec >= kNanosecondsPerSecond) {
      stored.tv_nsec -= kNanosecondsPerSecond;
      ++stored.tv_sec;
    }
  } else {
    stored.tv_sec += static_cast<time_t>(step / kNanosecondsPerSecond);
  }
  return stored;
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

TimeGranularity GranularityFromProbe(const timespec& set, const timespec& stored) {
  static constexpr int64_t kCandidates[] = {
      1, 100, 1'000, 1'000'000, 10'000'000, kNanosecondsPerSecond, 2 * kNanosecondsPerSecond,
  };
  // Finest first, as the first match wins: kProbeTime read back as 1700000001 s flat gives 1 s
  // down, 1700000000 s flat 2 s down.
  for (const int64_t step : kCandidates) {
    for (const auto rounding : {TimeGranularity::Rounding::kDown, TimeGranularity::Rounding::kUp}) {
      const TimeGranularity candidate{step, rounding};
      if (Same(AsStored(set, candidate), stored)) return candidate;
    }
  }
  // A shift by a time zone's offset is a time kept; the moment of the probe's creation, or none
  // at all, is not.
  constexpr int64_t kDay = 86'400;
  const int64_t seconds_apart =
      stored.tv_sec > set.tv_sec ? stored.tv_sec - set.tv_sec : set.tv_sec - stored.tv_sec;
  return {.nanoseconds = 1,
          .rounding = TimeGranularity::Rounding::kDown,
          .kept = seconds_apart <= kDay};
}

TimeGranularity ProbeTimeGranularity(int folder_fd) {
  Os& os = CurrentOs();
  const TempFile probe(folder_fd);
  if (!probe.status().ok()) return {};
  const timespec times[2] = {kProbeTime, kProbeTime};
  struct stat st;
  if (os.Futimens(probe.fd(), times) != 0 || os.FstatAt(probe.fd(), "", &st, AT_EMPTY_PATH) != 0) {
    return {};
  }
  return GranularityFromProbe(kProbeTime, st.st_mtim);
}

}  // namespace korvisto
