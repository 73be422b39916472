// Waiting on the real wall clock, for tests of what the kernel stamps with it (births and status
// changes of files), which no fake clock reaches.
#pragma once

#include "core/base/date_time.h"

namespace korvisto::testing {

// Waits for the next whole second of the wall clock (and a millisecond into it) and returns it:
// what follows starts within that second, so that a run started now has that second as its stamp
// and the files it makes are born after it.
TDateTime NextSecond();

}  // namespace korvisto::testing
