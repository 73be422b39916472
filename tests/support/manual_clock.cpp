/*
 * Keeps one nanosecond counter that Advance and Nanosleep move forward and ClockGettime splits
 * into seconds and nanoseconds.
 */
#include "support/manual_clock.h"

namespace korvisto::testing {

namespace {

constexpr int64_t kNanosPerMs = 1'000'000;

}  // namespace

// Starts well away from 0, as a real monotonic clock does.
ManualClockOs::ManualClockOs() : OsWrapper(CurrentOs()), now_ns_(1'000'000 * kNanosPerMs) {}

void ManualClockOs::Advance(int64_t milliseconds) { now_ns_ += milliseconds * kNanosPerMs; }

int ManualClockOs::ClockGettime(clockid_t clock, timespec* now) {
  if (clock != CLOCK_MONOTONIC) return OsWrapper::ClockGettime(clock, now);
  // Read once, so that both fields come from the same moment even if another thread sleeps in
  // between.
  const int64_t ns = now_ns_;
  now->tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  now->tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return 0;
}

int ManualClockOs::Nanosleep(const timespec* duration, timespec* remaining) {
  const int64_t ns = static_cast<int64_t>(duration->tv_sec) * 1'000'000'000 + duration->tv_nsec;
  now_ns_ += ns;
  // Whole milliseconds only: a sleep of 1.5 ms moves the clock by 1,500,000 ns but adds 1 here.
  slept_ms_ += ns / kNanosPerMs;
  if (remaining != nullptr) *remaining = {};
  return 0;
}

}  // namespace korvisto::testing
