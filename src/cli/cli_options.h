// The command line of korvisto-cli: a command word, its arguments and its options.
//
// The grammar is declared once, with CLI11, and the help texts come from that declaration, so
// `--help`, `help COMMAND` and `COMMAND --help` always name the options the parser takes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/date_time.h"
#include "core/platform/process_priority.h"

namespace korvisto::cli {

// A command line that cannot be understood; the message says why, and `command` names the
// command whose help page tells more ("" for the program's).
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message, std::string command = {})
      : std::runtime_error(message), command_(std::move(command)) {}
  const std::string& command() const { return command_; }

 private:
  std::string command_;
};

// How much of a run's log is printed.
enum class Verbosity {
  kQuiet,    // -q: only the lines of failures, and no progress line
  kNormal,   // the run's lines without the scan lines
  kVerbose,  // -v: every line, the scan lines too
};

struct CliOptions {
  std::string command;                  // "" when only a help text or the version was asked for
  std::vector<std::string> arguments;   // words after the command word
  std::optional<std::string> config;    // -c, --config FILE
  std::optional<int32_t> pause;         // --pause MS
  std::optional<RunPriority> priority;  // --priority low|normal
  std::optional<std::string> prefix;    // --prefix TEXT
  std::optional<bool> hash;             // --hash / --no-hash
  std::optional<int32_t> mode;          // --mode N, a restore mode 0 to 4
  std::optional<std::string> to;        // --to ROOT
  std::optional<std::string> root;      // --root ROOT
  std::optional<int32_t> max_delete;    // --max-delete N
  std::optional<std::string> target;    // init --target DIR
  std::optional<std::string> mask;      // add --mask MASKS
  std::optional<int32_t> days;          // set versions --days N
  std::optional<std::string> at;        // restore-version --at STAMP
  std::optional<TDateTime> as_of;       // --as-of MOMENT, in local time (ParseMoment)
  bool exclude = false;                 // add --exclude
  bool dry_run = false;                 // -n, --dry-run
  bool if_due = false;                  // --if-due
  bool verify = false;                  // compare --verify
  bool yes = false;                     // --yes
  bool json = false;                    // --json
  bool null = false;                    // --null
  Verbosity verbosity = Verbosity::kNormal;
  // What -h / --help, `help [COMMAND]` or --version asked to print; no command runs then.
  std::optional<std::string> text;
};

// What shell completion offers for an option's value or an argument.
enum class ValueKind {
  kNone,    // a flag, which takes no value
  kFree,    // a number or a text: nothing to offer
  kFile,    // files and folders
  kFolder,  // folders
  kWords,   // a fixed set of words
};

struct ValueWord;

// The values of an option or an argument.
struct ValueWords {
  ValueKind kind = ValueKind::kNone;
  std::vector<ValueWord> words;  // with kWords
};

// A word of a fixed set, what it means, and what the argument after it takes: after "set
// priority" comes low or normal.
struct ValueWord {
  std::string word;
  std::string description;
  ValueWords next;
};

// One option of a command as the parser declares it, for shell completion.
struct OptionWords {
  std::vector<std::string> names;  // "-n", "--dry-run"
  std::string description;         // as the help gives it
  ValueWords value;                // kind kNone for a flag
};

// A command word, what it does, its options and its arguments in their order; name "" stands
// for the program without a command word.
struct CommandWords {
  std::string name;
  std::string description;
  std::vector<OptionWords> options;
  std::vector<ValueWords> arguments;
};

// The program's options (first, name "") and each command with its options, in the help's
// order, taken from the one declaration that the parser reads.
std::vector<CommandWords> CommandTable();

// The run priority that `word` names: "low" or "normal"; nullopt for any other word.
std::optional<RunPriority> PriorityNamed(std::string_view word);

// Parses argv[1..]. -c / --config, -h / --help and -V / --version may stand anywhere; a
// command's own options follow its word, as "--name value" or "--name=value" (short ones as "-n",
// several of them as "-nq"); an option given twice takes its last value; "--" ends the options.
// Throws UsageError for an unknown command or option, an option the command does not take or that
// stands before the command word, a missing or malformed value, options that exclude each other,
// and missing or surplus words.
CliOptions ParseCommandLine(int argc, const char* const* argv);

}  // namespace korvisto::cli
