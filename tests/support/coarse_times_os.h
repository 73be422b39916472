// An Os whose file system keeps times only in whole steps of seconds, as FAT (two seconds) does,
// without FUSE: the times a run sets are rounded down before they are stored, and the run must
// compare as finely as the target stores, not as finely as the source does.
#pragma once

#include <array>
#include <ctime>

#include "support/fault_os.h"

namespace korvisto::testing {

// A FaultOs (so unnamed files are refused, as on FAT) that rounds each time set by Futimens or
// UtimensAt down to a multiple of `step_seconds`; UTIME_NOW and UTIME_OMIT pass unchanged.
class CoarseTimesOs : public FaultOs {
 public:
  explicit CoarseTimesOs(time_t step_seconds = 2) : step_seconds_(step_seconds) {}

  int Futimens(int fd, const timespec times[2]) override;
  int UtimensAt(int dir_fd, const char* path, const timespec times[2], int flags) override;

 private:
  std::array<timespec, 2> Round(const timespec times[2]) const;

  time_t step_seconds_;
};

}  // namespace korvisto::testing
