// The commands over the versions folder (versions.h): versions lists what was kept, and
// restore-version writes one kept file back.
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace korvisto::cli {

// versions [PATH]: without PATH, the versions folder and its days, then one line per run folder,
// oldest first: "STAMP  N files, B bytes". With PATH (a source file), one line per run that kept
// a version of it (ListKeptVersions): "STAMP  TIME  B bytes", TIME its modification time in the
// locale's format, or a line saying there is none; with a source folder, one such line per kept
// file below it, followed by "  FILE". With --null, the path of each run folder, or of each kept
// version, and a NUL byte instead; with --json, the same put into `summary`'s details
// (korvisto-cli(1), JSON ANSWERS). With PATH and --as-of, the state of PATH at that moment
// (StateAt): "State of PATH at MOMENT:", then one line per file that stood there then, "  TIME
// B bytes  STAMP  FILE" (STAMP "backup" for the mirror's copy, " (link)" after a link), or a
// line saying there was none; with --null the path of each file's content as it lies on disk
// and a NUL byte; with --json the state (files, later, unread) in `summary`'s details. Returns
// 0, or 1 when a folder of that state could not be read (said on standard error). Throws
// CannotRun when versions are off or no state can be told (StateRefusalText), and what
// LoadContext throws.
int ListVersions(const CliOptions& options, CommandSummary& summary);

// restore-version PATH --at STAMP [--to ROOT] [--dry-run]: copies the version of the source
// file PATH that the run STAMP kept to PATH re-created below ROOT (BelowRoot; default "/", its
// own place), replacing a file there, as RestoreKeptVersion does, and prints the run log's lines.
// With --dry-run prints "VERSION → PLACE (new)" or "(replace)" and changes nothing. Returns 0, or 1
// when the copy or writing it to disk failed. Throws CannotRun when versions are off, STAMP is no
// run stamp, or no version of PATH was kept then.
int RestoreVersion(const CliOptions& options);

}  // namespace korvisto::cli
