/*
 * Turns the events and counts of a run into what a command shows: it decides which log lines print
 * and on which stream, words the findings, and builds the JSON answer. ShowsLine and LineStream
 * both sort an event by SeverityOf and IsScanLine, so moving a kind between those groups changes
 * its visibility and its stream together. RecordFinding turns events into entries of a
 * CommandSummary, and FormatJson writes that summary through JsonObject, which keeps its members
 * as text already encoded. The functions share no state beyond their arguments.
 */
#include "cli/cli_output.h"

#include <cerrno>
#include <charconv>

#include "core/base/text_encoding.h"

namespace korvisto::cli {
namespace {

// The lines that tell what a scan looked at, rather than what a run did.
bool IsScanLine(RunEventKind kind) {
  return kind == RunEventKind::kBackupSearch || kind == RunEventKind::kRestoreSearch ||
         kind == RunEventKind::kFilesFound || kind == RunEventKind::kTargetTraits ||
         kind == RunEventKind::kCopyThreads;
}

// `text` as a JSON string: escaped names keep no control characters, so only the backslashes
// and quotes need escaping.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  // The quotes and backslashes are escaped after EscapeName, so a backslash that EscapeName itself
  // wrote is doubled and reaches the JSON reader as text. For example, a"b becomes "a\"b".
  for (const char c : EscapeName(text)) {
    if (c == '\\' || c == '"') json += '\\';
    json += c;
  }
  return json + "\"";
}

// The lines that sum up a run: its start, its end and the counts after it.
bool IsSummaryLine(RunEventKind kind) {
  return kind == RunEventKind::kRunStarted || kind == RunEventKind::kRunFinished ||
         kind == RunEventKind::kRunStopped || kind == RunEventKind::kCompareSummary ||
         kind == RunEventKind::kDriveSummary || kind == RunEventKind::kNotStoredSummary;
}

// The formats of the dates shown to a person: the locale's own where someone chose them, else
// ISO 8601, which every reader can read.
Locale ShownFormats(const Locale& locale) {
  if (locale.chosen) return locale;
  // The change is made on a copy, so the caller's locale keeps its own formats.
  Locale iso = locale;
  iso.short_date_format = "%Y-%m-%d";
  iso.long_time_format = "%H:%M:%S";
  return iso;
}

}  // namespace

Reader ReaderOfOutput() { return RunsUnderJournal() ? Reader::kJournal : Reader::kPerson; }

bool ShowsLine(Output output, Verbosity verbosity, Reader reader, RunEventKind kind) {
  // The order of the tests matters: verbosity kVerbose and kQuiet decide alone, then a preview,
  // and only a run at normal verbosity asks who reads it. A preview under the journal therefore
  // shows the same lines as one on a terminal.
  if (verbosity == Verbosity::kVerbose) return true;
  if (verbosity == Verbosity::kQuiet) return IsFailure(kind);
  // What the run would pass over is as much a part of what it would do as its failures.
  if (output == Output::kPreview) return IsFailure(kind) || kind == RunEventKind::kLinkPassedOver;
  if (reader == Reader::kJournal) {
    return IsSummaryLine(kind) || SeverityOf(kind) != Severity::kInfo;
  }
  return !IsScanLine(kind);
}

Severity SeverityOf(RunEventKind kind) {
  // Tested before the switch, so a kind that IsFailure accepts is an error even if it were also
  // listed as a warning below.
  if (IsFailure(kind) || kind == RunEventKind::kTargetGivenUp) return Severity::kError;
  switch (kind) {
    case RunEventKind::kLinkPassedOver:
    case RunEventKind::kTargetPassedOver:
    case RunEventKind::kLinkToOwnFolder:
    case RunEventKind::kReservedName:
    case RunEventKind::kLinkNotFollowed:
    case RunEventKind::kOwnerNotKept:
    case RunEventKind::kModeNotKept:
    case RunEventKind::kTimesNotKept:
    case RunEventKind::kLinksNotKept:
    case RunEventKind::kHardLinksNotKept:
      return Severity::kWarning;
    default:
      return Severity::kInfo;
  }
}

FILE* LineStream(Output output, bool json, RunEventKind kind) {
  // Severity and scan lines are tested first and so override the choice below. A kRunStarted line,
  // for example, goes to standard output in a plain run, but to standard error with --json or in a
  // preview.
  if (SeverityOf(kind) != Severity::kInfo || IsScanLine(kind)) return stderr;
  return output == Output::kRun && !json ? stdout : stderr;
}

FILE* NoticeStream(bool json) { return json ? stderr : stdout; }

std::string ListingEntry(const std::string& name, const std::string& line, bool null) {
  // The NUL is added as a character; added as the literal "\0" it would count as an empty string
  // and the entries would run together.
  return null ? name + '\0' : line + '\n';
}

// The views returned point to string literals, so they stay valid after the event is gone.
std::string_view DifferenceKind(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::kDifferentLength:
      return "length";
    case RunEventKind::kDifferentDate:
      return "time";
    case RunEventKind::kDifferentContent:
      return "content";
    case RunEventKind::kDifferentLink:
      return "link";
    case RunEventKind::kLinkPassedOver:
      // Where a compare expects a copy, a link is a copy that the backup lacks.
      return event.run == RunKind::kCompare ? "missing" : "";
    default:
      return "";
  }
}

std::string FailureReason(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::kFolderRefused:
      return "not an absolute path";
    case RunEventKind::kFolderNotFound:
      return "folder not found";
    case RunEventKind::kCleanGuarded:
      // Without a reason the folder could be read but held nothing; ENOENT is told apart from
      // other errors so that a missing folder gets plain words.
      if (!event.reason) return "the source folder holds no file";
      if (*event.reason == Failure::System(ENOENT)) return "the source folder is missing";
      return "the source folder cannot be read: " + ReasonText(*event.reason);
    case RunEventKind::kNameNotStored:
      // Without a second name there is no clash of case to report, and the event's own reason is
      // used below.
      if (!event.other.empty()) return "differs only in case from " + EscapeName(event.other);
      break;
    case RunEventKind::kUnreadableName:
      return "the backup stores no file under this name";
    default:
      break;
  }
  return event.reason ? ReasonText(*event.reason) : "";
}

void RecordFinding(const RunEvent& event, CommandSummary& summary) {
  // The difference is tried first, so an event that is both a difference and a failure lands in
  // one list only. Differences have no limit here, while failures past kFailuresListed are dropped
  // without a trace in the summary's lists.
  if (const std::string_view kind = DifferenceKind(event); !kind.empty()) {
    JsonObject difference;
    difference.Add("path", event.path).Add("copy", event.other).Add("kind", std::string(kind));
    summary.differences.push_back(std::move(difference));
  } else if (IsFailure(event.kind) && summary.failures.size() < kFailuresListed) {
    JsonObject failure;
    failure.Add("path", event.path);
    // For kNameNotStored the other name already stands in the text from FailureReason, so it is
    // not given a second time.
    if (!event.other.empty() && event.kind != RunEventKind::kNameNotStored) {
      failure.Add("other", event.other);
    }
    summary.failures.push_back(failure.Add("reason", FailureReason(event)));
  }
}

std::string ShownDate(TDateTime value, const Locale& locale) {
  return FormatDateTime(ShownFormats(locale).short_date_format, value, locale);
}

std::string ShownDateTime(TDateTime value, const Locale& locale) {
  return DateTimeToStr(value, ShownFormats(locale));
}

std::string IsoTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string iso(text, length);
  // strftime writes the offset as +0100; ISO 8601's extended form wants +01:00.
  if (iso.size() >= 5) iso.insert(iso.size() - 2, ":");
  return iso;
}

// Goes by way of time_t, so that mktime finds the offset that the local time zone had at that
// moment and the other overload writes it.
std::string IsoTime(TDateTime value) {
  const DateTimeParts parts = DecodeDateTime(value);
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 2027-01-11 is stored as 127, 0 and 11.
  local.tm_year = parts.year - 1900;
  local.tm_mon = parts.month - 1;
  local.tm_mday = parts.day;
  local.tm_hour = parts.hour;
  local.tm_min = parts.minute;
  local.tm_sec = parts.second;
  local.tm_isdst = -1;  // the offset of that day, not of today
  return IsoTime(std::mktime(&local));
}

// The one place that puts in commas and names. `value` must already be JSON, since it is copied in
// as it stands; a plain text has to pass through JsonString first. Names are not compared, so
// adding one twice writes it twice.
JsonObject& JsonObject::Member(std::string_view name, const std::string& value) {
  if (!members_.empty()) members_ += ',';
  members_ += JsonString(std::string(name)) + ":" + value;
  return *this;
}

JsonObject& JsonObject::Add(std::string_view name, const std::string& text) {
  return Member(name, JsonString(text));
}

// Without this overload a string literal would choose the bool one, because a pointer converts to
// bool before it converts to std::string, and the text would be written as true.
JsonObject& JsonObject::Add(std::string_view name, const char* text) {
  return Add(name, std::string(text));
}

JsonObject& JsonObject::Add(std::string_view name, int64_t number) {
  return Member(name, std::to_string(number));
}

JsonObject& JsonObject::Add(std::string_view name, uint64_t number) {
  return Member(name, std::to_string(number));
}

JsonObject& JsonObject::Add(std::string_view name, bool value) {
  return Member(name, value ? "true" : "false");
}

JsonObject& JsonObject::AddSeconds(std::string_view name, double seconds) {
  char text[32];
  const auto written =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
  return Member(name, std::string(text, written.ptr));
}

JsonObject& JsonObject::Add(std::string_view name, const JsonObject& object) {
  return Member(name, object.Text());
}

JsonObject& JsonObject::Add(std::string_view name, const std::vector<JsonObject>& array) {
  std::string text = "[";
  for (const JsonObject& element : array) {
    // A size over 1 means that an element follows the bracket already; an empty array comes out as
    // [].
    if (text.size() > 1) text += ',';
    text += element.Text();
  }
  return Member(name, text + "]");
}

JsonObject& JsonObject::AddNull(std::string_view name) { return Member(name, "null"); }

JsonObject& JsonObject::Append(const JsonObject& other) {
  // The comma is needed only when both sides have members; an empty `other` must add nothing, or
  // the object would end in a comma.
  if (!other.members_.empty()) members_ += (members_.empty() ? "" : ",") + other.members_;
  return *this;
}

std::string FormatJson(const CommandSummary& summary) {
  JsonObject json;
  json.Add("format", kJsonFormat)
      .Add("command", summary.command)
      .Add("started", summary.started)
      .Add("exit_status", summary.exit_status);
  if (summary.dry_run) json.Add("dry_run", true);
  // Without a tally the two lists are left out as well, even if they hold entries.
  if (const std::optional<RunTally>& tally = summary.tally) {
    json.Add("copied", tally->copied)
        .Add("deleted", tally->deleted)
        .Add("differences", summary.differences)
        .Add("errors", tally->errors)
        .Add("failures", summary.failures)
        .Add("bytes", tally->bytes_copied);
  }
  json.AddSeconds("seconds", summary.seconds);
  if (!summary.message.empty()) json.Add("message", summary.message);
  if (!summary.next_backup.empty()) json.Add("next_backup", summary.next_backup);
  // The details come last and are merged into the same object, so their names must differ from the
  // ones above.
  return json.Append(summary.details).Text();
}

}  // namespace korvisto::cli
