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
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/target_folder.h"
#include "core/run_target.h"
#include "core/text_encoding.h"
#include "core/versions.h"

namespace korvisto::cli {
namespace {

// The versions folder of the configuration; throws CannotRun when versions are off.
std::string VersionsFolder(const Context& context) {
  const std::string folder = Trim(context.settings.Versionen);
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

void ListRuns(const std::string& versions, const std::vector<RunFolder>& runs) {
  for (const RunFolder& run : runs) {
    const TreeTotals totals = CountFolderTree(IncludeTrailingPathDelimiter(versions) + run.name);
    PrintLine("  " + run.name + "  " + std::to_string(totals.files) + " files, " +
              std::to_string(totals.bytes) + " bytes");
  }
  if (runs.empty()) PrintLine("  no run has kept a file yet");
}

void ListVersionsOf(const Context& context, const std::string& versions, const std::string& file,
                    const std::vector<RunFolder>& runs) {
  const std::string place = PlaceBelowTarget(context, file);
  PrintLine("Versions of " + EscapeName(file) + ":");
  bool any = false;
  for (const RunFolder& run : runs) {
    const std::optional<FileStat> kept =
        StatEntry(IncludeTrailingPathDelimiter(versions) + run.name + place, Links::kNoFollow);
    if (!kept || kept->kind != EntryKind::kFile) continue;
    any = true;
    PrintLine("  " + run.name + "  " +
              DateTimeToStr(TimespecToDateTime(kept->mtime), context.locale) + "  " +
              std::to_string(kept->size) + " bytes");
  }
  if (!any) PrintLine("  none kept");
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
    ListVersionsOf(context, versions, AbsoluteFolder(options.arguments.front()), runs);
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
  const std::string version =
      IncludeTrailingPathDelimiter(versions) + stamp + PlaceBelowTarget(context, file);
  const std::optional<FileStat> kept = StatEntry(version, Links::kNoFollow);
  if (!kept || kept->kind != EntryKind::kFile) {
    throw CannotRun("the run " + stamp + " kept no version of " + file);
  }
  const std::string root = Trim(options.to.value_or("/"));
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
  RunTarget target(engine, RunKind::kRestore, root);
  const bool copied = target.Copy({version, place, 0, kept->size}, ExistingTarget::kReplace,
                                  replace ? RunEventKind::kReplaced : RunEventKind::kCopied);
  const bool on_disk = target.Conclude();
  return copied && on_disk ? kExitOk : kExitErrors;
}

}  // namespace korvisto::cli
