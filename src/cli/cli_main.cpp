// The whole program around the commands: the command line, the texts printed instead of a run,
// the report of a command that cannot run, and the JSON summary.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_journal.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace korvisto::cli {
namespace {

// Whether the words of a command line that could not be parsed ask for a JSON answer: --json
// before a "--" that ends the options.
bool AsksForJson(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") return false;
    if (word == "--json") return true;
  }
  return false;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  const auto started = std::chrono::steady_clock::now();
  CommandSummary summary;
  summary.started = IsoTime(std::time(nullptr));
  CliOptions options;
  try {
    options = ParseCommandLine(argc, argv);
  } catch (const UsageError& error) {
    const std::string help =
        error.command().empty() ? "korvisto-cli --help" : "korvisto-cli help " + error.command();
    Complain(Severity::kError, std::string(error.what()) + "\nTry '" + help + "'.");
    if (AsksForJson(argc, argv)) {
      summary.command = error.command();
      summary.exit_status = kExitCannotRun;
      summary.message = error.what();
      PrintLine(FormatJson(summary));
    }
    return kExitCannotRun;
  }
  if (options.text) {
    std::fputs(options.text->c_str(), stdout);
    return kExitOk;
  }
  summary.command = options.command;
  summary.dry_run = options.dry_run;
  try {
    summary.exit_status = RunCommand(options, summary);
  } catch (const std::exception& error) {
    Complain(Severity::kError, error.what());
    summary.message = error.what();
    summary.exit_status = kExitCannotRun;
  }
  if (options.json) {
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintLine(FormatJson(summary));
  }
  return summary.exit_status;
}

}  // namespace korvisto::cli
