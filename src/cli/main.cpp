// korvisto-cli: the backup commands without a display, for terminals, cron and servers.
#include "cli/cli_commands.h"
#include "cli/cli_options.h"

int main(int argc, char** argv) { return korvisto::cli::Main(argc, argv); }
