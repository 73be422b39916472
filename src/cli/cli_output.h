// What korvisto-cli prints, and where: which lines of a run's log show at each verbosity, the
// one-name-per-line outputs and their NUL-separated form, and the JSON summary of a command.
// Everything here is derived from the typed events of a run, never from the log's text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_journal.h"
#include "cli/cli_options.h"
#include "core/base/date_time.h"
#include "core/scan/run_event.h"

namespace korvisto::cli {

// How a command shows itself: a run prints its log and writes the message file at its end, as
// the window program does at program end; a preview (list, the dry runs) prints a listing on
// standard output, its log lines only on standard error, and writes nothing.
enum class Output { kRun, kPreview };

// Who reads a run's log: a person (on a terminal, or in a file or a mail that cron sends), or the
// systemd journal, which gets the run's start, its summary, its failures and its warnings, and
// the lines of each file only with -v.
enum class Reader { kPerson, kJournal };

// The reader of this program's output: kJournal when standard output or error is the journal.
Reader ReaderOfOutput();

// Whether the log line of an event of `kind` is printed. A run prints at kQuiet only the lines
// of failures (IsFailure), at kNormal every line but the scan lines (the searches of a scan and
// its counts of files found) and, for the journal, only its start, its summaries, its failures
// and its warnings (SeverityOf), at kVerbose every line. A preview prints at kQuiet the failures,
// at kNormal the failures and the links passed over, at kVerbose every line.
bool ShowsLine(Output output, Verbosity verbosity, Reader reader, RunEventKind kind);

// How severe the line of an event of `kind` is: failures are errors (and a run that gives up on
// its target), what a run passed over or could not keep is a warning, the rest is information.
Severity SeverityOf(RunEventKind kind);

// The stream of the log line of an event of `kind`: standard error for errors, warnings and the
// scan lines (-v), in every command; standard output for the rest of a run's log, unless --json
// keeps standard output for its summary; standard error for the rest of a preview's log.
FILE* LineStream(Output output, bool json, RunEventKind kind);

// The stream of what a run says instead of running (the date of the next backup): standard
// output, unless --json keeps it for its summary.
FILE* NoticeStream(bool json);

// One entry of a one-name-per-line output: `line` and a line feed, or with --null the raw
// `name`, bytes unchanged, and a NUL byte.
std::string ListingEntry(const std::string& name, const std::string& line, bool null);

// The version of the JSON answers' fields: a new field keeps it, a changed or removed one
// raises it.
inline constexpr int kJsonFormat = 2;

// How many failures a JSON answer lists; "errors" still counts them all.
inline constexpr size_t kFailuresListed = 100;

// One JSON object, its members in the order they were added; the one writer of every JSON
// answer, so that a thing has one spelling wherever it is written. Texts are escaped
// (EscapeName) first, so the object is valid UTF-8 whatever bytes a path holds.
class JsonObject {
 public:
  JsonObject& Add(std::string_view name, const std::string& text);
  JsonObject& Add(std::string_view name, const char* text);
  JsonObject& Add(std::string_view name, int64_t number);
  JsonObject& Add(std::string_view name, int32_t number) {
    return Add(name, static_cast<int64_t>(number));
  }
  JsonObject& Add(std::string_view name, uint64_t number);
  JsonObject& Add(std::string_view name, bool value);
  // A number of seconds, with three decimals and a point whatever the locale.
  JsonObject& AddSeconds(std::string_view name, double seconds);
  JsonObject& Add(std::string_view name, const JsonObject& object);
  JsonObject& Add(std::string_view name, const std::vector<JsonObject>& array);
  // `name` with the value null: a thing that has no value now, such as a date not yet recorded.
  JsonObject& AddNull(std::string_view name);
  // Every member of `other`, after this object's own.
  JsonObject& Append(const JsonObject& other);

  // The object on one line: {"name":value,...}.
  std::string Text() const { return "{" + members_ + "}"; }

 private:
  JsonObject& Member(std::string_view name, const std::string& value);

  std::string members_;
};

// What a command did, for its JSON answer.
struct CommandSummary {
  std::string command;
  std::string started;  // when it started, IsoTime
  bool dry_run = false;
  std::optional<RunTally> tally;  // what a scan or a run counted; none for a command that scans not
  std::vector<JsonObject> differences;  // with a tally: what a compare found (RecordFinding)
  std::vector<JsonObject> failures;     // with a tally: the first kFailuresListed failures
  double seconds = 0;
  int exit_status = 0;
  std::string message;      // why it could not run, or what it printed instead of running; "" none
  std::string next_backup;  // --if-due when no backup was due: the date it is due, ISO 8601
  JsonObject details;       // what the command answers beyond these, after them
};

// The word of a compare's difference of `event`: "length", "time", "content", "link" (a link
// that leads elsewhere than its copy), "missing" (a link in the backup where a copy should be);
// "" for an event that is no difference.
std::string_view DifferenceKind(const RunEvent& event);

// Why the step of the failure `event` (IsFailure) failed, in words: the system's error text or
// the program's own, as the run log's line gives it.
std::string FailureReason(const RunEvent& event);

// Adds the difference (with "path", "copy" and "kind") or the failure (with "path" and "reason",
// and "other" where the step had a second file) that `event` tells of to the summary's lists,
// the failures up to kFailuresListed; any other event leaves them as they are.
void RecordFinding(const RunEvent& event, CommandSummary& summary);

// A date as korvisto-cli prints it for a person: in the locale's short date format, or as ISO
// 8601 (2027-01-11) where nobody chose the formats (Locale::chosen). The run log's lines keep
// the locale's formats whatever it is.
std::string ShownDate(TDateTime value, const Locale& locale);
// A date and time in the same way: DateTimeToStr, or 2027-01-11 14:05:09.
std::string ShownDateTime(TDateTime value, const Locale& locale);

// `moment` as ISO 8601 local time with the offset from UTC: 2026-12-15T21:03:00+01:00.
std::string IsoTime(std::time_t moment);
// The local date-time `value` as IsoTime writes it.
std::string IsoTime(TDateTime value);

// The summary as one line of JSON: {"format":kJsonFormat,"command":…,"started":…,
// "exit_status":…}, then "dry_run":true for a dry run, with a tally "copied", "deleted",
// "differences" (the array), "errors" (the count), "failures" and "bytes", then "seconds",
// "message" and "next_backup" when there is one, then the details.
std::string FormatJson(const CommandSummary& summary);

}  // namespace korvisto::cli
