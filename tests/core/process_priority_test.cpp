#include "core/platform/process_priority.h"

#include <gtest/gtest.h>
#include <linux/ioprio.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace korvisto {
namespace {

// The CPU and I/O priority of the calling thread.
struct Priority {
  int nice;
  int io;
  bool operator==(const Priority&) const = default;
};

Priority ThisThread() {
  return {getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())),
          static_cast<int>(syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0))};
}

void Set(Priority priority) {
  ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), priority.nice), 0);
  ASSERT_EQ(syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, priority.io), 0);
}

constexpr int kLowIo = IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 7);
constexpr int kIdleIo = IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0);
constexpr int kNoClass = IOPRIO_PRIO_VALUE(IOPRIO_CLASS_NONE, 0);

// Each case runs on a thread of its own, since a priority belongs to a thread; the tests run
// as root, so the priority found can always be put back.
TEST(ScopedRunPriorityTest, LowersWhatIsHigherAndPutsBackWhatItFound) {
  struct Case {
    const char* name;
    RunPriority priority;
    Priority found;
    Priority during;
  } cases[] = {
      {"normal changes nothing", RunPriority::kNormal, {0, kNoClass}, {0, kNoClass}},
      {"low from a normal start", RunPriority::kLow, {0, kNoClass}, {10, kLowIo}},
      {"low from a raised priority",
       RunPriority::kLow,
       {-5, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 0)},
       {10, kLowIo}},
      {"a lower CPU priority and the idle class stay",
       RunPriority::kLow,
       {15, kIdleIo},
       {15, kIdleIo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread([&c] {
      Set(c.found);
      {
        const ScopedRunPriority scope(c.priority);
        EXPECT_EQ(ThisThread(), c.during);
        // The helper threads of a run start within the scope and share its priority.
        std::thread([&c] { EXPECT_EQ(ThisThread(), c.during); }).join();
      }
      EXPECT_EQ(ThisThread(), c.found);
    }).join();
  }
}

// Without the right to raise a priority again, as an ordinary user runs (RLIMIT_NICE 0), the
// thread keeps the lower CPU priority and gets its I/O priority back. In a child that drops
// root, so that the test process keeps it.
TEST(ScopedRunPriorityTest, KeepsTheLowerCpuPriorityWhereItMayNotBeRaisedAgain) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_raising{0, 0};
    if (setrlimit(RLIMIT_NICE, &no_raising) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0) {
      _exit(4);
    }
    int status = 0;
    {
      const ScopedRunPriority scope(RunPriority::kLow);
      if (ThisThread() != Priority{10, kLowIo}) status |= 1;
    }
    if (ThisThread() != Priority{10, kNoClass}) status |= 2;
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: not lowered, 2: not as expected afterwards, 4: could not drop root";
}

}  // namespace
}  // namespace korvisto
