#include "cli/cli_version_commands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "core/commands.h"
#include "core/engine.h"
#include "core/path_map.h"
#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/failure.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_system.h"
#include "core/platform/target_folder.h"
#include "core/platform/user_folders.h"
#include "core/run_target.h"
#include "core/text_encoding.h"
#include "core/versions.h"

namespace korvisto::cli {
namespace {

// The versions folder of the configuration; throws CannotRun when versions are off.
std::string VersionsFolder(const Context& context) {
  const std::string folder = VersionsFolderPath(context.settings.Versionen, HomeFolder());
  if (folder.empty()) {
    throw CannotRun("versions are off in " + context.config_file +
                    "; 'korvisto-cli set versions DIR' turns them on");
  }
  return folder;
}

// Where below a run folder the versions of the source file `word` lie: the path of its copy
// below the target folder, "/" and names.
std::string PlaceBelowTarget(const Context& context, const std::string& file) {
  const std::string target = IncludeTrailingPathDelimiter(context.jobs.Zielverzeichnis);
  const std::string copy = MapToBackupPath(file, target, IgnorePrefixFrom(context.settings.Prefix));
  const std::optional<std::vector<std::string>> names = NamesBelow(target, copy);
  if (!names) throw CannotRun("no place in the backup stands for " + file);
  std::string place;
  for (const std::string& name : *names) place += "/" + name;
  return place;
}

// An entry of a listing, bytes unchanged: a NUL byte of --null included.
void PrintEntry(const std::string& entry) { std::fwrite(entry.data(), 1, entry.size(), stdout); }

// One line for each run folder, or with --null its path; with --json the runs of the answer.
void ListRuns(const CliOptions& options, const std::string& versions,
              const std::vector<RunFolder>& runs, JsonObject& json) {
  std::vector<JsonObject> listed;
  for (const RunFolder& run : runs) {
    const std::string path = IncludeTrailingPathDelimiter(versions) + run.name;
    const TreeTotals totals = CountFolderTree(path);
    const std::string line = "  " + run.name + "  " + std::to_string(totals.files) + " files, " +
                             std::to_string(totals.bytes) + " bytes";
    listed.push_back(JsonObject()
                         .Add("stamp", run.name)
                         .Add("time", IsoTime(run.start))
                         .Add("path", path)
                         .Add("file_count", totals.files)
                         .Add("bytes", totals.bytes));
    if (!options.json) PrintEntry(ListingEntry(path, line, options.null));
  }
  if (runs.empty() && !options.json && !options.null) PrintLine("  no run has kept a file yet");
  json.Add("runs", listed);
}

// One line for each run that kept a version of `file`, or with --null its path; with --json the
// versions of the answer.
void ListVersionsOf(const CliOptions& options, const Context& context, const std::string& versions,
                    const std::string& file, const std::vector<RunFolder>& runs, JsonObject& json) {
  const std::string place = PlaceBelowTarget(context, file);
  const bool lines = !options.json && !options.null;
  if (lines) PrintLine("Versions of " + EscapeName(file) + ":");
  std::vector<JsonObject> kept_versions;
  for (const RunFolder& run : runs) {
    const std::string path = IncludeTrailingPathDelimiter(versions) + run.name + place;
    const std::optional<FileStat> kept = StatEntry(path, Links::kNoFollow);
    if (!kept || kept->kind != EntryKind::kFile) continue;
    kept_versions.push_back(JsonObject()
                                .Add("stamp", run.name)
                                .Add("time", IsoTime(run.start))
                                .Add("path", path)
                                .Add("modified", IsoTime(kept->mtime.tv_sec))
                                .Add("bytes", kept->size));
    const std::string line = "  " + run.name + "  " +
                             DateTimeToStr(TimespecToDateTime(kept->mtime), context.locale) + "  " +
                             std::to_string(kept->size) + " bytes";
    if (!options.json) PrintEntry(ListingEntry(path, line, options.null));
  }
  if (kept_versions.empty() && lines) PrintLine("  none kept");
  json.Add("path", file).Add("kept", kept_versions);
}

// The version `version` of `file` that the run `stamp` kept in `versions`: a regular file, reached
// without following a link below the versions folder (a run folder that is a link included).
// Throws CannotRun otherwise.
FileStat KeptVersion(const std::string& versions, const std::string& version,
                     const std::string& stamp, const std::string& file) {
  TargetFolder folders(versions);
  const TargetFolder::Looked kept = folders.LookTelling(version);
  if (kept.failure && kept.failure->kind == Failure::Kind::kLinkOnTheWay) {
    throw CannotRun("the run folder " + stamp + " or a folder in it is a link; " + version +
                    " is not restored");
  }
  if (!kept.entry || kept.entry->kind != EntryKind::kFile) {
    throw CannotRun("the run " + stamp + " kept no version of " + file);
  }
  return *kept.entry;
}

// Copies the version of `entry` to its copy `copy` in the target folder `target` as a backup
// would, the copy there kept first as a version of this moment (and the end of that backup
// pruning old run folders). Returns whether all of it reached the disk.
bool MirrorFollows(Engine& engine, const Dateirec& entry, const std::string& target,
                   const std::string& copy) {
  RunTarget mirror(engine, RunKind::kBackup, target,
                   VersionKeepingOf(engine.settings(), Now(), HomeFolder()));
  const bool had_copy = mirror.Look(copy).has_value();
  const bool copied =
      mirror.Copy({entry.FileName, copy, 0, entry.Filelen}, ExistingTarget::kReplace,
                  had_copy ? RunEventKind::kReplaced : RunEventKind::kCopied);
  return mirror.Conclude() && copied;
}

}  // namespace

int ListVersions(const CliOptions& options, CommandSummary& summary) {
  const Context context = LoadContext(options, FolderCreation::kLeaveMissing);
  const std::string versions = VersionsFolder(context);
  const std::vector<RunFolder> runs = ListRunFolders(versions);
  JsonObject& json = summary.details;
  json.Add("versions",
           JsonObject().Add("folder", versions).Add("days", context.settings.Versionstage));
  if (options.arguments.empty()) {
    if (!options.json && !options.null) {
      PrintLine("Versions folder: " + EscapeName(versions) + ", kept " +
                std::to_string(context.settings.Versionstage) + " days");
    }
    ListRuns(options, versions, runs, json);
  } else {
    ListVersionsOf(options, context, versions, AbsoluteFolder(options.arguments.front()), runs,
                   json);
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
  const std::string below_target = PlaceBelowTarget(context, file);
  const std::string version = IncludeTrailingPathDelimiter(versions) + stamp + below_target;
  const FileStat kept = KeptVersion(versions, version, stamp, file);
  const std::string root = Trim(options.to.value_or("/"));
  if (!StartsWith(root, "/")) {
    throw CannotRun("The root folder " + root + " is not an absolute path. Nothing was restored.");
  }
  const std::string place = BelowRoot(root, file);
  const bool replace = StatEntry(place, Links::kNoFollow).has_value();
  if (options.dry_run) {
    PrintLine(EscapeName(version) + " → " + EscapeName(place) +
              (replace ? " (replace)" : " (new)"));
    return kExitOk;
  }
  CliHost host(DriveAnswer::kYes, StatusDisplay::kNone);
  Engine engine(host, context.settings, context.locale);
  engine.AddListener([](const RunEvent&, const std::string& line) { PrintLine(line); });
  const std::string& target = context.jobs.Zielverzeichnis;
  std::optional<FileLock> lock;
  if (TakeRunLock(host, target, lock)) return kExitCannotRun;
  const Dateirec entry{version, place, 0, kept.size};
  // Back at its source place, the version is what the next backup must find in the mirror: else
  // the rejected content, newer there, would stay the only copy the backup holds. The mirror
  // follows first, keeping its copy as a version, so that a stop between the two loses nothing.
  const std::string copy = IncludeTrailingPathDelimiter(target) + below_target.substr(1);
  if (place == file && !MirrorFollows(engine, entry, target, copy)) return kExitErrors;
  RunTarget restore(engine, RunKind::kRestore, root);
  const bool copied = restore.Copy(entry, ExistingTarget::kReplace,
                                   replace ? RunEventKind::kReplaced : RunEventKind::kCopied);
  const bool on_disk = restore.Conclude();
  return copied && on_disk ? kExitOk : kExitErrors;
}

}  // namespace korvisto::cli
