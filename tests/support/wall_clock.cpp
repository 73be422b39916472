#include "support/wall_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "core/platform/clock.h"

namespace korvisto::testing {

TDateTime NextSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec next{.tv_sec = now.tv_sec + 1, .tv_nsec = 1'000'000};
  std::this_thread::sleep_for(std::chrono::nanoseconds(
      (next.tv_sec - now.tv_sec) * 1'000'000'000LL + next.tv_nsec - now.tv_nsec));
  return TimespecToDateTime({.tv_sec = next.tv_sec, .tv_nsec = 0});
}

}  // namespace korvisto::testing
