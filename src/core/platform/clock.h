// Time from the operating system: the wall clock in local time, a millisecond tick, sleeping.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "core/base/date_time.h"

namespace korvisto {

// A moment of the file system (seconds and nanoseconds since the epoch) as local time,
// truncated to whole milliseconds.
TDateTime TimespecToDateTime(const timespec& ts);

// `time` in nanoseconds since 1970; nullopt when that does not fit 64 bits (before 1677 or after
// 2262) or the time is not in the normal form (nanoseconds from 0 to 999 999 999).
std::optional<int64_t> EpochNanoseconds(const timespec& time);

// The moment `nanoseconds` since 1970 as seconds and nanoseconds: EpochNanoseconds undone.
timespec TimespecOfNanoseconds(int64_t nanoseconds);

// The current local date and time, millisecond resolution.
TDateTime Now();

// Milliseconds of a monotonic clock, 32 bits, wrapping.
uint32_t GetTickCount();

// Blocks the calling thread for `milliseconds` (nothing for 0 or less).
void SleepMs(int32_t milliseconds);

}  // namespace korvisto
