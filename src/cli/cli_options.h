// The command line of korvisto-cli: a command word and options, in any order.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvisto::cli {

// A command line that cannot be understood; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CliOptions {
  std::string command;                 // "" when only --help or --version was asked for
  std::vector<std::string> arguments;  // words after the command word
  std::optional<std::string> config;   // --config FILE
  std::optional<int32_t> pause;        // --pause MS
  std::optional<std::string> prefix;   // --prefix TEXT
  std::optional<bool> hash;            // --hash / --no-hash
  std::optional<int32_t> mode;         // --mode N, a restore mode 0 to 4
  std::optional<std::string> to;       // --to ROOT
  std::optional<std::string> root;     // --root ROOT
  std::optional<int32_t> max_delete;   // --max-delete N
  bool dry_run = false;                // --dry-run
  bool if_due = false;                 // --if-due
  bool yes = false;                    // --yes
  bool help = false;
  bool version = false;
};

// Parses argv[1..]. Options may stand before or after the command word, as "--name value" or
// "--name=value"; "--" ends the options. Throws UsageError for an unknown command or option, an
// option the command does not take, a missing or malformed value, or surplus words.
CliOptions ParseCommandLine(int argc, const char* const* argv);

// The text that --help prints.
std::string UsageText();

}  // namespace korvisto::cli
