/*
 * Counts the processors the scheduler lets this process use and reads from sysfs whether the block
 * device under a path turns, answering 1 and false where the system gives no answer.
 */
#include "core/platform/processors.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

namespace korvisto {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

bool OnRotationalDisk(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || major(st.st_dev) == 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::error_code error;
  const std::string real = std::filesystem::canonical(device, error).string();
  if (error || real.find("/virtio") != std::string::npos ||
      real.find("/xen") != std::string::npos) {
    return false;
  }
  // A partition has no queue of its own but lies inside its disk's directory: for ".../sda/sda1"
  // the first path does not open and the second reads ".../sda/queue/rotational".
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    std::ifstream rotational(real + queue);
    int value = 0;
    if (rotational >> value) return value == 1;
  }
  return false;
}

}  // namespace korvisto
