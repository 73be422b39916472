#include "cli/cli_version_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "core/engine.h"
#include "core/path_map.h"
#include "core/path_utils.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/platform/version_folder.h"
#include "core/text_encoding.h"
#include "core/version_restore.h"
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

// The places of the versions of the source file or folder `source`; throws CannotRun when no place
// in the backup stands for it.
VersionPlaces PlacesOf(const Context& context, const std::string& versions,
                       const std::string& source) {
  const std::optional<VersionPlaces> places = VersionPlacesOf(
      versions, context.jobs.Zielverzeichnis, IgnorePrefixFrom(context.settings.Prefix), source);
  if (!places) throw CannotRun("no place in the backup stands for " + source);
  return *places;
}

void ListRuns(const std::string& versions, const std::vector<RunFolder>& runs) {
  for (const RunFolder& run : runs) {
    const TreeTotals totals = CountFolderTree(IncludeTrailingPathDelimiter(versions) + run.name);
    PrintLine("  " + run.name + "  " + std::to_string(totals.files) + " files, " +
              std::to_string(totals.bytes) + " bytes");
  }
  if (runs.empty()) PrintLine("  no run has kept a file yet");
}

void ListVersionsOf(const Context& context, const std::string& versions, const std::string& file) {
  const VersionPlaces places = PlacesOf(context, versions, file);
  PrintLine("Versions of " + EscapeName(file) + ":");
  const std::vector<KeptVersion> kept = ListKeptVersions(places);
  for (const KeptVersion& version : kept) {
    // The files below a folder are named; the file itself is not.
    const std::string name =
        version.source == places.source ? "" : "  " + EscapeName(version.source);
    PrintLine("  " + version.stamp + "  " + DateTimeToStr(version.modified, context.locale) + "  " +
              std::to_string(version.size) + " bytes" + name);
  }
  if (kept.empty()) PrintLine("  none kept");
}

}  // namespace

int ListVersions(const CliOptions& options) {
  const Context context = LoadContext(options, FolderCreation::kLeaveMissing);
  const std::string versions = VersionsFolder(context);
  const std::vector<RunFolder> runs = ListRunFolders(versions);
  if (options.arguments.empty()) {
    PrintLine("Versions folder: " + EscapeName(versions) + ", kept " +
              std::to_string(context.settings.Versionstage) + " days");
    ListRuns(versions, runs);
  } else {
    ListVersionsOf(context, versions, AbsoluteFolder(options.arguments.front()));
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
  if (!StartsWith(root, "/")) {
    throw CannotRun("The root folder " + root + " is not an absolute path. Nothing was restored.");
  }
  const std::string place = BelowRoot(root, file);
  if (options.dry_run) {
    const bool replace = StatEntry(place, Links::kNoFollow).has_value();
    PrintLine(EscapeName(version.path) + " → " + EscapeName(place) +
              (replace ? " (replace)" : " (new)"));
    return kExitOk;
  }
  CliHost host(DriveAnswer::kYes, StatusDisplay::kNone);
  Engine engine(host, context.settings, context.locale);
  engine.AddListener([](const RunEvent&, const std::string& line) { PrintLine(line); });
  switch (RestoreKeptVersion(engine, context.jobs.Zielverzeichnis, version, root, place)) {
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
