#include "cli/cli_output.h"

#include <charconv>

#include "core/text_encoding.h"

namespace korvisto::cli {
namespace {

// The lines that tell what a scan looked at, rather than what a run did.
bool IsScanLine(RunEventKind kind) {
  return kind == RunEventKind::kBackupSearch || kind == RunEventKind::kRestoreSearch ||
         kind == RunEventKind::kFilesFound;
}

// `text` as a JSON string: escaped names keep no control characters, so only the backslashes
// and quotes need escaping.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : EscapeName(text)) {
    if (c == '\\' || c == '"') json += '\\';
    json += c;
  }
  return json + "\"";
}

}  // namespace

bool ShowsLine(Output output, Verbosity verbosity, RunEventKind kind) {
  if (verbosity == Verbosity::kVerbose) return true;
  if (verbosity == Verbosity::kQuiet) return IsFailure(kind);
  // What the run would pass over is as much a part of what it would do as its failures.
  if (output == Output::kPreview) return IsFailure(kind) || kind == RunEventKind::kLinkPassedOver;
  return !IsScanLine(kind);
}

FILE* LogStream(Output output, bool json) {
  return output == Output::kRun && !json ? stdout : stderr;
}

std::string ListingEntry(const std::string& name, const std::string& line, bool null) {
  return null ? name + '\0' : line + '\n';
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

std::string FormatJson(const CommandSummary& summary) {
  // Seconds with a point whatever the locale, as JSON wants.
  char seconds[32];
  const auto written = std::to_chars(seconds, seconds + sizeof seconds, summary.seconds,
                                     std::chars_format::fixed, 3);
  const RunTally& tally = summary.tally;
  std::string json = "{\"format\":" + std::to_string(kJsonFormat) +
                     ",\"command\":" + JsonString(summary.command) +
                     ",\"started\":" + JsonString(summary.started) +
                     ",\"exit_status\":" + std::to_string(summary.exit_status) +
                     ",\"copied\":" + std::to_string(tally.copied) +
                     ",\"deleted\":" + std::to_string(tally.deleted) +
                     ",\"differences\":" + std::to_string(tally.differences) +
                     ",\"errors\":" + std::to_string(tally.errors) +
                     ",\"bytes\":" + std::to_string(tally.bytes_copied) +
                     ",\"seconds\":" + std::string(seconds, written.ptr);
  if (!summary.message.empty()) json += ",\"message\":" + JsonString(summary.message);
  if (!summary.next_backup.empty()) {
    json += ",\"next_backup\":" + JsonString(summary.next_backup);
  }
  return json + "}";
}

}  // namespace korvisto::cli
