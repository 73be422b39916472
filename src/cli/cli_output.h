// What korvisto-cli prints, and where: which lines of a run's log show at each verbosity, the
// one-name-per-line outputs and their NUL-separated form, and the JSON summary of a command.
// Everything here is derived from the typed events of a run, never from the log's text.
#pragma once

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "core/run_event.h"

namespace korvisto::cli {

// How a command shows itself: a run prints its log and writes the message file at its end, as
// the window program does at program end; a preview (list, the dry runs) prints a listing on
// standard output, its log lines only on standard error, and writes nothing.
enum class Output { kRun, kPreview };

// Whether the log line of an event of `kind` is printed. A run prints at kQuiet only the lines
// of failures (IsFailure), at kNormal every line but the scan lines (the searches of a scan and
// its counts of files found), at kVerbose every line. A preview prints at kQuiet the failures, at
// kNormal the failures and the links passed over, at kVerbose every line.
bool ShowsLine(Output output, Verbosity verbosity, RunEventKind kind);

// The stream of the log lines: standard output for a run, unless --json keeps standard output
// for its summary; standard error for a preview.
FILE* LogStream(Output output, bool json);

// One entry of a one-name-per-line output: `line` and a line feed, or with --null the raw
// `name`, bytes unchanged, and a NUL byte.
std::string ListingEntry(const std::string& name, const std::string& line, bool null);

// What a command did, for its JSON summary.
struct CommandSummary {
  std::string command;
  RunTally tally;
  double seconds = 0;
  int exit_status = 0;
  std::string message;  // why it could not run, or what it printed instead of running; "" none
};

// The summary as one line of JSON: {"command":…,"exit_status":…,"copied":…,"deleted":…,
// "differences":…,"errors":…,"bytes":…,"seconds":…} and "message" when there is one. Texts are
// escaped (EscapeName) first, so the line is valid UTF-8 whatever bytes a path holds.
std::string FormatJson(const CommandSummary& summary);

}  // namespace korvisto::cli
