// The commands of korvisto-cli over the core, with their exit statuses.
#pragma once

#include <stdexcept>

#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace korvisto::cli {

enum ExitStatus : int {
  kExitOk = 0,             // done without errors
  kExitErrors = 1,         // done, but steps failed, a compare found differences, job folders
                           // could not be scanned, or the date or message file was not written;
                           // check found something
  kExitCannotRun = 2,      // could not run: command line, configuration, refused root, or a file
                           // of the program's own leads through a link of another user
  kExitTargetMissing = 3,  // the target folder is not there: its drive is not mounted, or it is new
                           // and was not to be created (no --yes, or the question not answered OK)
  kExitBusy = 75,          // another run works on the same target or versions folder: try again
                           // later (EX_TEMPFAIL of sysexits.h)
  // A run stopped by a signal exits with 128 + the signal's number, as shells do.
};

// A command that cannot start (no target folder, no job rows, ...); the message says why.
class CannotRun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs options.command and returns the exit status; `summary` gets what a run counted and any
// text printed instead of a run. Throws CannotRun, FileError or ConfigError when the command
// cannot start.
int RunCommand(const CliOptions& options, CommandSummary& summary);

// The whole program: parses the command line, prints a help text or the version, or runs the
// command; reports why a command could not run on standard error (exit status 2) and, with
// --json, ends with the summary on standard output (a command line that cannot be understood
// too, when it holds --json: its summary has the message and exit status 2). Returns the exit
// status.
int Main(int argc, const char* const* argv);

}  // namespace korvisto::cli
