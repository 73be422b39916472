// The commands that set up a configuration without the window program: init, add, remove,
// target, show, check and set. Those that change the file write it as the window program does
// (job_list_file.h: atomically, keeping its mode, its encoding and its other sections).
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace korvisto::cli {

// Runs options.command, one of the set-up commands, and returns the exit status: 0 done; for
// check 1 when it found something. With --json, show and check put what they would print into
// `summary`'s details instead (the fields are listed in korvisto-cli(1), JSON ANSWERS). Throws
// CannotRun (cli_commands.h) when the command cannot do what it was asked (no configuration file, a
// configuration that exists already for init, a folder that does not exist, a row that is not
// there, an unknown setting, a versions folder that VersionsFolderProblem refuses), FileError or
// ConfigError when the file cannot be read or written.
int RunSetUpCommand(const CliOptions& options, CommandSummary& summary);

}  // namespace korvisto::cli
