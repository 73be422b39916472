#include "core/platform/process_priority.h"

#include <linux/ioprio.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace korvisto {
namespace {

constexpr int kLowNice = 10;
constexpr int kLowestBestEffortLevel = IOPRIO_NR_LEVELS - 1;

// The calling thread: a "process" of setpriority and ioprio_set is a thread on Linux.
int ThisThread() { return static_cast<int>(gettid()); }

int IoPriority() { return static_cast<int>(syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0)); }

void SetIoPriority(int value) { syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, value); }

}  // namespace

ScopedRunPriority::ScopedRunPriority(RunPriority priority) {
  if (priority != RunPriority::kLow) return;
  lowered_ = true;
  // getpriority returns -1 for nice -1 too: only errno tells a failure.
  errno = 0;
  nice_ = getpriority(PRIO_PROCESS, static_cast<id_t>(ThisThread()));
  if (errno != 0) nice_ = kLowNice;  // unknown: left as it is, and so not put back
  if (nice_ < kLowNice) setpriority(PRIO_PROCESS, static_cast<id_t>(ThisThread()), kLowNice);
  io_ = IoPriority();
  if (io_ >= 0 && IOPRIO_PRIO_CLASS(io_) != IOPRIO_CLASS_IDLE) {
    SetIoPriority(IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, kLowestBestEffortLevel));
  }
}

ScopedRunPriority::~ScopedRunPriority() {
  if (!lowered_) return;
  if (io_ >= 0) SetIoPriority(io_);
  if (nice_ < kLowNice) setpriority(PRIO_PROCESS, static_cast<id_t>(ThisThread()), nice_);
}

}  // namespace korvisto
