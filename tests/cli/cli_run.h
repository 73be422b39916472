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

using Environment = std::map<std::string, std::optional<std::string>>;

// Called with the child's process id and what it wrote so far (`status` still -1).
using WhileRunning = std::function<void(pid_t, const CliResult&)>;

// Runs korvisto-cli with `args`, the test's environment changed by `env` (a nullopt value
// removes the variable), standard input empty, in the working folder `folder` ("": the test's).
// Its standard output and error are read as they come: `while_running`, when given, is called
// once when the child has started and again each time more of either came, until both are
// closed; the child is waited for after that. `launcher`, when given, is a command that starts
// korvisto-cli with its arguments (such as setpriv with its options), found on PATH.
CliResult RunCli(const std::vector<std::string>& args, const Environment& env = {},
                 const WhileRunning& while_running = nullptr, const std::string& folder = "",
                 const std::vector<std::string>& launcher = {});

// What a test sees of the terminal that korvisto-cli runs on, while it runs.
struct TerminalView {
  pid_t pid;                 // korvisto-cli's process
  const std::string& shown;  // what the terminal showed so far
  int keyboard;              // the terminal's other side: what is written there is typed

  // Types `keys` on the terminal, as a user would: Ctrl+C ("\x03") sends SIGINT and is echoed.
  void Type(const std::string& keys) const;
};

// Runs korvisto-cli with `args` and `env` on a terminal of `columns` columns that is its standard
// input, output and error, as a user at a terminal would; `typed` is typed in at once. The
// result's `out` holds what the terminal showed (line ends as the terminal writes them, CR LF,
// and the echo of `typed`); `err` stays empty. `on_output`, when given, is called each time more
// came.
CliResult RunCliInTerminal(const std::vector<std::string>& args, const Environment& env,
                           const std::string& typed,
                           const std::function<void(const TerminalView&)>& on_output = nullptr,
                           unsigned short columns = 100);

}  // namespace korvisto::testing
