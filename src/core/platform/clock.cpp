/*
 * Converts between the system's seconds and nanoseconds, local date and time, and a single 64-bit
 * count, and reads the clocks and sleeps through CurrentOs().
 */
#include "core/platform/clock.h"

#include <cerrno>

#include "core/platform/os.h"

namespace korvisto {
namespace {

constexpr int64_t kNanoseconds = 1'000'000'000;

}  // namespace

TDateTime TimespecToDateTime(const timespec& ts) {
  std::tm local{};
  const std::time_t seconds = ts.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return 0.0;  // beyond the years of struct tm
  // struct tm counts years from 1900 and months from 0.
  return EncodeDateTime({.year = local.tm_year + 1900,
                         .month = local.tm_mon + 1,
                         .day = local.tm_mday,
                         .hour = local.tm_hour,
                         .minute = local.tm_min,
                         .second = local.tm_sec,
                         .millisecond = static_cast<int>(ts.tv_nsec / 1'000'000)});
}

std::optional<int64_t> EpochNanoseconds(const timespec& time) {
  int64_t result = 0;
  if (time.tv_nsec < 0 || time.tv_nsec >= kNanoseconds ||
      __builtin_mul_overflow(static_cast<int64_t>(time.tv_sec), kNanoseconds, &result) ||
      __builtin_add_overflow(result, static_cast<int64_t>(time.tv_nsec), &result)) {
    return std::nullopt;
  }
  return result;
}

timespec TimespecOfNanoseconds(int64_t nanoseconds) {
  int64_t seconds = nanoseconds / kNanoseconds;
  int64_t rest = nanoseconds % kNanoseconds;
  // Division truncates toward zero, so a moment before 1970 can leave a negative rest. For -1 this
  // turns 0 s and -1 ns into -1 s and 999 999 999 ns, the normal form that EpochNanoseconds
  // accepts.
  if (rest < 0) {
    rest += kNanoseconds;
    --seconds;
  }
  return {static_cast<time_t>(seconds), static_cast<long>(rest)};
}

TDateTime Now() {
  timespec ts{};
  CurrentOs().ClockGettime(CLOCK_REALTIME, &ts);
  return TimespecToDateTime(ts);
}

uint32_t GetTickCount() {
  timespec ts{};
  CurrentOs().ClockGettime(CLOCK_MONOTONIC, &ts);
  // Summed in 64 bits, then cut to 32, so the tick wraps after about 49.7 days; the unsigned
  // difference of two ticks stays right across one wrap.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 +
                               static_cast<uint64_t>(ts.tv_nsec) / 1'000'000);
}

void SleepMs(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec remaining{.tv_sec = milliseconds / 1000, .tv_nsec = milliseconds % 1000 * 1'000'000L};
  // An interrupted sleep leaves the time still to wait in `remaining`, so the next call sleeps
  // only that.
  while (CurrentOs().Nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace korvisto
