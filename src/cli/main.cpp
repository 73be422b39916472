// korvisto-cli: the backup commands without a display, for terminals, cron and servers.
#include <cstdio>
#include <exception>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"

int main(int argc, char** argv) {
  using namespace korvisto::cli;
  try {
    const CliOptions options = ParseCommandLine(argc, argv);
    if (options.help) {
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    }
    if (options.version) {
      std::printf("korvisto-cli %s\n", KORVISTO_VERSION);
      return kExitOk;
    }
    return RunCommand(options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "korvisto-cli: %s\nTry 'korvisto-cli --help'.\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvisto-cli: %s\n", error.what());
  }
  return kExitCannotRun;
}
