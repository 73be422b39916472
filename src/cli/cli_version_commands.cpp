#include "cli/cli_version_commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/platform/version_folder.h"
#include "core/runs/commands.h"
#include "core/runs/engine.h"
#include "core/runs/past_state.h"
#include "core/runs/version_restore.h"
#include "core/runs/versions.h"

namespace korvisto::cli {
namespace {

// The versions folder of the configuration; throws CannotRun when versions are off.
std::string VersionsFolder(const Context& context) {
  // An empty path is how VersionsFolderPath says that versions are off; past this test the callers
  // can rely on a folder name that is not empty.
  const std::string folder = VersionsFolderPath(context.settings.Versionen, HomeFolder());
  if (folder.empty()) {
    throw CannotRun("versions are off in " + context.config_file +
                    "; 'korvisto-cli set versions DIR' turns them on");
  }
  return folder;
}

// The places of the versions of the source file or folder `source`; throws CannotRun when no place
// in the backup stands for it.
VersionPlaces PlacesOf(const Context& context, const std::string& versions,
                       const std::string& source) {
  // The target folder and the ignored prefix take part in the mapping, so a listing made after
  // either setting has changed may look in other places for the same source.
  const std::optional<VersionPlaces> places = VersionPlacesOf(
      versions, context.jobs.Zielverzeichnis, IgnorePrefixFrom(context.settings.Prefix), source);
  if (!places) throw CannotRun("no place in the backup stands for " + source);
  return *places;
}

// An entry of a listing, bytes unchanged: a NUL byte of --null included.
void PrintEntry(const std::string& entry) { std::fwrite(entry.data(), 1, entry.size(), stdout); }

// One line for each run folder, or with --null its path; with --json the runs of the answer.
void ListRuns(const CliOptions& options, const std::string& versions,
              const std::vector<RunFolder>& runs, JsonObject& json) {
  // Filled also when plain lines are printed; the caller decides what becomes of the details.
  std::vector<JsonObject> listed;
  for (const RunFolder& run : runs) {
    const std::string path = IncludeTrailingPathDelimiter(versions) + run.name;
    // Walks the whole tree of the run folder, so the command takes longer with each run and each
    // file kept.
    const TreeTotals totals = CountFolderTree(path);
    const std::string line = "  " + run.name + "  " + std::to_string(totals.files) + " files, " +
                             std::to_string(totals.bytes) + " bytes";
    listed.push_back(JsonObject()
                         .Add("stamp", run.name)
                         .Add("time", IsoTime(run.start))
                         .Add("path", path)
                         .Add("file_count", totals.files)
                         .Add("bytes", totals.bytes));
    // The entry carries its own line end or NUL byte, since PrintEntry adds nothing.
    if (!options.json) PrintEntry(ListingEntry(path, line, options.null));
  }
  // Not said with --null, where a reader would take the sentence for a path.
  if (runs.empty() && !options.json && !options.null) PrintLine("  no run has kept a file yet");
  json.Add("runs", listed);
}

// One line for each version that ListKeptVersions finds of `file` (for a folder, of each file
// below it, named at the line's end), or with --null its path; with --json the versions of the
// answer.
void ListVersionsOf(const CliOptions& options, const Context& context, const std::string& versions,
                    const std::string& file, JsonObject& json) {
  const VersionPlaces places = PlacesOf(context, versions, file);
  const bool lines = !options.json && !options.null;
  if (lines) PrintLine("Versions of " + EscapeName(file) + ":");
  std::vector<JsonObject> kept_versions;
  for (const KeptVersion& version : ListKeptVersions(places)) {
    kept_versions.push_back(JsonObject()
                                .Add("stamp", version.stamp)
                                .Add("time", IsoTime(ParseRunStamp(version.stamp).value_or(0)))
                                .Add("path", version.path)
                                .Add("modified", IsoTime(version.modified))
                                .Add("bytes", version.size));
    const std::string name =
        version.source == places.source ? "" : "  " + EscapeName(version.source);
    const std::string line = "  " + version.stamp + "  " +
                             ShownDateTime(version.modified, context.locale) + "  " +
                             std::to_string(version.size) + " bytes" + name;
    // Lines name a version by its source names; --null hands on the file as it lies on disk.
    if (!options.json) {
      PrintEntry(ListingEntry(options.null ? version.stored : version.path, line, options.null));
    }
  }
  if (kept_versions.empty() && lines) PrintLine("  none kept");
  json.Add("path", file).Add("kept", kept_versions);
}

// What a JSON answer says of the file `file` of `state`.
JsonObject PastFileJson(const PastState& state, const PastFile& file) {
  return JsonObject()
      .Add("path", state.Source(file))
      .Add("content", state.Content(file))
      .Add("stamp", file.stamp)
      .Add("kind", file.kind == EntryKind::kLink ? "link" : "file")
      .Add("modified", IsoTime(TimespecToDateTime(file.modified)))
      .Add("backed_up", IsoTime(file.backed_up))
      .Add("bytes", file.size);
}

// One line for each file of the state of `path` at options.as_of (StateAt), or with --null the
// path of its content as it lies on disk; with --json the state of the answer. The places that
// could not be read are said on standard error. Returns 0, or 1 when a place could not be read.
// Throws CannotRun when no state can be told (StateRefusalText).
int ListStateOf(const CliOptions& options, const Context& context, const std::string& versions,
                const std::string& path, JsonObject& json) {
  const PastState state = StateAt(PlacesOf(context, versions, path), *options.as_of);
  if (state.outcome != StateOutcome::kTold) throw CannotRun(StateRefusalText(state));
  const bool lines = !options.json && !options.null;
  if (lines) PrintLine("State of " + EscapeName(path) + " at " + MomentText(state.moment) + ":");
  std::vector<JsonObject> files;
  for (const PastFile& file : state.files) {
    if (options.json) {
      files.push_back(PastFileJson(state, file));
      continue;
    }
    const std::string line =
        "  " + ShownDateTime(TimespecToDateTime(file.modified), context.locale) + "  " +
        std::to_string(file.size) + " bytes  " + (file.stamp.empty() ? "backup" : file.stamp) +
        "  " + EscapeName(state.Source(file)) + (file.kind == EntryKind::kLink ? " (link)" : "");
    PrintEntry(ListingEntry(state.StoredContent(file), line, options.null));
  }
  if (state.files.empty() && lines) PrintLine("  nothing stood there then");
  for (const UnreadPlace& place : state.unread) {
    std::fputs(
        ("Cannot read folder: " + EscapeName(place.path) + ": " + ReasonText(place.reason) + "\n")
            .c_str(),
        stderr);
  }
  if (options.json) {
    std::vector<JsonObject> later, unread;
    for (const PastFile& file : state.later) later.push_back(PastFileJson(state, file));
    for (const UnreadPlace& place : state.unread) {
      unread.push_back(
          JsonObject().Add("path", place.path).Add("reason", ReasonText(place.reason)));
    }
    json.Add("path", path)
        .Add("as_of", IsoTime(state.moment))
        .Add("oldest", IsoTime(state.oldest))
        .Add("files", files)
        .Add("later", later)
        .Add("unread", unread);
  }
  return state.unread.empty() ? kExitOk : kExitErrors;
}

// Writes the log line `line` of `event` where `output` shows it, if it shows it at all.
void ShowLine(const CliOptions& options, Output output, Reader reader, const RunEvent& event,
              const std::string& line) {
  if (!ShowsLine(output, options.verbosity, reader, event.kind)) return;
  FILE* const stream = LineStream(output, options.json, event.kind);
  const std::string text = Marked(stream, SeverityOf(event.kind), line + "\n");
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int ListVersions(const CliOptions& options, CommandSummary& summary) {
  const Context context = LoadContext(options, FolderCreation::kLeaveMissing);
  const std::string versions = VersionsFolder(context);
  JsonObject& json = summary.details;
  json.Add("versions",
           JsonObject().Add("folder", versions).Add("days", context.settings.Versionstage));
  if (options.arguments.empty()) {
    const Result<std::vector<RunFolder>> runs = ListRunFolders(versions);
    if (!runs) {
      throw CannotRun("the versions folder " + versions +
                      " cannot be read: " + ReasonText(runs.failure()));
    }
    if (!options.json && !options.null) {
      PrintLine("Versions folder: " + KeptVersionsText(versions, context.settings.Versionstage));
    }
    ListRuns(options, versions, *runs, json);
  } else if (options.as_of) {
    return ListStateOf(options, context, versions, AbsoluteFolder(options.arguments.front()), json);
  } else {
    ListVersionsOf(options, context, versions, AbsoluteFolder(options.arguments.front()), json);
  }
  return kExitOk;
}

int RestoreVersion(const CliOptions& options) {
  const Context context = LoadContext(options, FolderCreation::kLeaveMissing);
  const std::string versions = VersionsFolder(context);
  const std::string stamp = options.at.value_or("");
  if (!ParseRunStamp(stamp)) {
    throw CannotRun(stamp + " is no run stamp (YYYY-MM-DD_HHMMSS); 'korvisto-cli versions " +
                    "PATH' lists them");
  }
  const std::string file = AbsoluteFolder(options.arguments.front());
  const VersionPlaces places = PlacesOf(context, versions, file);
  const FoundVersion found = FindKeptVersion(places, stamp);
  if (found.through_link) {
    throw CannotRun("the run folder " + stamp + " or a folder in it is a link; " +
                    IncludeTrailingPathDelimiter(versions) + stamp + places.below_target +
                    " is not restored");
  }
  if (!found.version) throw CannotRun("the run " + stamp + " kept no version of " + file);
  const KeptVersion& version = *found.version;
  const std::string root = Trim(options.to.value_or("/"));
  if (const std::optional<std::string> problem = RestoreRootProblem(root)) {
    throw CannotRun(*problem);
  }
  const std::string place = BelowRoot(root, file);
  if (options.dry_run) {
    const Result<std::optional<FileStat>> there = StatEntryTelling(place, Links::kNoFollow);
    if (!there) {
      // As the run reports it.
      const RunEvent error{.kind = RunEventKind::kError,
                           .run = RunKind::kRestore,
                           .path = version.path,
                           .other = place,
                           .reason = there.failure()};
      ShowLine(options, Output::kPreview, ReaderOfOutput(), error,
               FormatLogLine(error, Now(), context.locale));
      return kExitErrors;
    }
    PrintLine(EscapeName(version.path) + " → " + EscapeName(place) +
              (*there ? " (replace)" : " (new)"));
    return kExitOk;
  }
  CliHost host(DriveAnswer::kYes, StatusDisplay::kNone);
  Engine engine(host, context.settings, context.locale);
  engine.AddListener(
      [&options, reader = ReaderOfOutput()](const RunEvent& event, const std::string& line) {
        ShowLine(options, Output::kRun, reader, event, line);
      });
  switch (RestoreKeptVersion(engine, context.jobs.Zielverzeichnis, version, root, place)) {
    case VersionRestoreOutcome::kBusy:
      return kExitBusy;
    case VersionRestoreOutcome::kNotRun:
      return kExitCannotRun;
    case VersionRestoreOutcome::kFailed:
      return kExitErrors;
    case VersionRestoreOutcome::kRestored:
      return kExitOk;
  }
  return kExitErrors;
}

}  // namespace korvisto::cli
