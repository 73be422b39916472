// Time from the operating system: the wall clock in local time, a millisecond tick, sleeping.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/base/date_time.h"

namespace korvisto {

// A moment of the file system (seconds and nanoseconds since the epoch) as local time,
// truncated to whole milliseconds.
TDateTime TimespecToDateTime(const timespec& ts);

// The current local date and time, millisecond resolution.
TDateTime Now();

// Milliseconds of a monotonic clock, 32 bits, wrapping.
uint32_t GetTickCount();

// Blocks the calling thread for `milliseconds` (nothing for 0 or less).
void SleepMs(int32_t milliseconds);

}  // namespace korvisto
