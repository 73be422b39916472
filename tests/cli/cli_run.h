// Runs the built korvisto-cli as a child process, the way a user or cron would.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvisto::testing {

struct CliResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs korvisto-cli with `args`, the test's environment changed by `env` (a nullopt value
// removes the variable), standard input empty. `while_running`, when given, is called with the
// child's process id before the child is waited for. `launcher`, when given, is a command that
// starts korvisto-cli with its arguments (such as setpriv with its options), found on PATH.
CliResult RunCli(const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env = {},
                 const std::function<void(pid_t)>& while_running = nullptr,
                 const std::vector<std::string>& launcher = {});

}  // namespace korvisto::testing
