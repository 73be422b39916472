/*
 * Rounds a copy of the two times and hands that copy to FaultOs, so the caller's array stays as it
 * was and fault rules for kUtimens still count these calls.
 */
#include "support/coarse_times_os.h"

#include <sys/stat.h>

namespace korvisto::testing {

std::array<timespec, 2> CoarseTimesOs::Round(const timespec times[2]) const {
  std::array<timespec, 2> rounded = {times[0], times[1]};
  for (timespec& time : rounded) {
    if (time.tv_nsec == UTIME_NOW || time.tv_nsec == UTIME_OMIT) continue;
    // Down also before 1970, where % keeps the sign of the seconds.
    const time_t rest = (time.tv_sec % step_seconds_ + step_seconds_) % step_seconds_;
    // With a step of 2, -3 s has rest (-1 + 2) % 2 = 1 and becomes -4 s.
    time = {.tv_sec = time.tv_sec - rest, .tv_nsec = 0};
  }
  return rounded;
}

int CoarseTimesOs::Futimens(int fd, const timespec times[2]) {
  if (times == nullptr) return FaultOs::Futimens(fd, times);
  return FaultOs::Futimens(fd, Round(times).data());
}

int CoarseTimesOs::UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) {
  if (times == nullptr) return FaultOs::UtimensAt(dir_fd, path, times, flags);
  return FaultOs::UtimensAt(dir_fd, path, Round(times).data(), flags);
}

}  // namespace korvisto::testing
