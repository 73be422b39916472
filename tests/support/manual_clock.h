// An Os whose monotonic clock stands still until a test or a sleep moves it. A sleep returns at
// once and moves the clock by its length, so a walk or run that depends on elapsed time (the
// pauses, the message loop's every-100-ms runs) does the same thing on every machine, however
// fast or loaded. The wall clock and every other call go to the Os that was current at its
// construction.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "core/platform/os.h"

namespace korvisto::testing {

class ManualClockOs : public OsWrapper {
 public:
  ManualClockOs();

  // Moves the monotonic clock forward by `milliseconds`.
  void Advance(int64_t milliseconds);
  // The milliseconds that sleeps have moved the clock by so far.
  int64_t slept_ms() const { return slept_ms_; }

  int ClockGettime(clockid_t clock, timespec* now) override;
  int Nanosleep(const timespec* duration, timespec* remaining) override;

 private:
  std::atomic<int64_t> now_ns_;
  std::atomic<int64_t> slept_ms_ = 0;
};

}  // namespace korvisto::testing
