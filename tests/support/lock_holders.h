// What the kernel's table of locks tells of a lock that the test process, or a child it forked,
// holds.
#pragma once

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "core/platform/lock_holder.h"

namespace korvisto::testing {

// The holder `pid`, a process of the test's own program and user: the kernel's short name of a
// program is its file name cut to 15 bytes.
inline LockHolder TestProcessHolder(pid_t pid) {
  const passwd* user = getpwuid(getuid());
  return {.pid = pid,
          .program = std::string(program_invocation_short_name).substr(0, 15),
          .user = user != nullptr ? user->pw_name : std::to_string(getuid())};
}

}  // namespace korvisto::testing
