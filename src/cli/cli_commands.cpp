#include "cli/cli_commands.h"

#include <cstdio>
#include <string>

#include "cli/cli_host.h"
#include "core/backup_scan.h"
#include "core/engine.h"
#include "core/ini_document.h"
#include "core/job_list_file.h"
#include "core/path_utils.h"
#include "core/platform/file_system.h"
#include "core/settings.h"
#include "core/user_paths.h"

namespace korvisto::cli {
namespace {

// What every command reads before it starts: the job list of the chosen configuration file and
// the settings that scans and runs take.
struct Context {
  UserPaths paths;
  std::string config_file;
  JobList jobs;
  Settings settings;
  Locale locale;
};

// Settings come from the chosen file where it has them, else from the default configuration
// file, else the design values; the command line overrides them.
Context LoadContext(const CliOptions& options) {
  Context context;
  context.paths = InitUserPaths(kProgramName, FolderCreation::kLeaveMissing);
  context.config_file = options.config.value_or(context.paths.ConfigFileName);
  context.locale = Locale::FromEnvironment();
  if (options.config && !FileExists(*options.config)) {
    throw CannotRun("cannot find the configuration file " + *options.config);
  }

  LoadJobList(context.jobs, context.config_file, nullptr);
  ReadSettings(IniDocument::Load(context.paths.ConfigFileName), context.locale, context.settings);
  if (context.config_file != context.paths.ConfigFileName) {
    ReadSettings(IniDocument::Load(context.config_file), context.locale, context.settings);
  }
  if (options.pause) context.settings.Sekunden = *options.pause;
  if (options.prefix) context.settings.Prefix = *options.prefix;

  TidyJobList(context.jobs);
  if (context.jobs.RowCount() < 2) {
    throw CannotRun("no folders to back up in " + context.config_file);
  }
  if (Trim(context.jobs.Zielverzeichnis).empty()) {
    throw CannotRun("no target folder set in " + context.config_file);
  }
  return context;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

int List(const CliOptions& options) {
  Context context = LoadContext(options);
  CliHost host;
  Engine engine(host, context.settings, context.locale);
  engine.IgnorePrefix = IgnorePrefixFrom(context.settings.Prefix);
  ScanForBackup(engine, context.jobs);
  host.FinishStatusLine();
  for (int i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    PrintLine(entry.FileName + " → " + entry.Destname);
  }
  return kExitOk;
}

}  // namespace

int RunCommand(const CliOptions& options) {
  if (options.command == "list") return List(options);
  throw UsageError("unknown command " + options.command);
}

}  // namespace korvisto::cli
