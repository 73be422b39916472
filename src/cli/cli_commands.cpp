#include "cli/cli_commands.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "cli/cli_host.h"
#include "core/backup_command.h"
#include "core/backup_run.h"
#include "core/job_scan.h"
#include "core/engine.h"
#include "core/ini_document.h"
#include "core/job_list_file.h"
#include "core/message_file.h"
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
Context LoadContext(const CliOptions& options, FolderCreation creation) {
  Context context;
  context.paths = InitUserPaths(kProgramName, creation);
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
  if (options.hash) context.settings.Hash = *options.hash;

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

// SIGINT and SIGTERM set AbortRun for as long as the guard lives: the run stops after the
// current file and the program ends in order.
class AbortOnSignals {
 public:
  explicit AbortOnSignals(std::atomic<bool>& abort_run) {
    abort_run_ = &abort_run;
    struct sigaction action = {};
    action.sa_handler = &AbortOnSignals::Handle;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
  }
  ~AbortOnSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    abort_run_ = nullptr;
  }
  AbortOnSignals(const AbortOnSignals&) = delete;
  AbortOnSignals& operator=(const AbortOnSignals&) = delete;

  // The signal that stopped the command, 0 when none came.
  static int received() { return received_; }

 private:
  static void Handle(int signal) {
    received_ = signal;
    if (abort_run_ != nullptr) abort_run_->store(true);
  }

  static inline std::atomic<bool>* abort_run_ = nullptr;
  static inline volatile std::sig_atomic_t received_ = 0;
  struct sigaction old_int_ = {};
  struct sigaction old_term_ = {};
};

// The program's end: the message file, whose failure is reported but changes nothing else.
void WriteMessages(const Engine& engine, const UserPaths& paths) {
  try {
    WriteMessageFile(engine, paths.AppDataFolder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvisto-cli: cannot write the message file: %s\n", error.what());
  }
}

int List(const CliOptions& options) {
  Context context = LoadContext(options, FolderCreation::kLeaveMissing);
  CliHost host;
  Engine engine(host, context.settings, context.locale);
  engine.IgnorePrefix = IgnorePrefixFrom(context.settings.Prefix);
  ScanJobRows(engine, context.jobs, ExcludedRows::kSkip);
  host.FinishStatusLine();
  for (int i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    PrintLine(entry.FileName + " → " + entry.Destname);
  }
  return kExitOk;
}

// The entries that a backup would copy, one line each; nothing is written anywhere.
int DryRun(Engine& engine, Context& context, CliHost& host) {
  AbortOnSignals signals(engine.AbortRun);
  ScanJobRows(engine, context.jobs, ExcludedRows::kSkip);
  host.FinishStatusLine();
  int errors = 0;
  for (int i = 0; i < engine.FileCount && !engine.AbortRun; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    try {
      if (NeedsBackup(engine, i)) PrintLine(entry.FileName + " → " + entry.Destname);
    } catch (...) {
      PrintLine("Error at: " + entry.FileName + " → " + entry.Destname);
      ++errors;
    }
  }
  if (AbortOnSignals::received() != 0) return 128 + AbortOnSignals::received();
  return errors > 0 ? kExitErrors : kExitOk;
}

int Backup(const CliOptions& options) {
  Context context = LoadContext(
      options, options.dry_run ? FolderCreation::kLeaveMissing : FolderCreation::kCreateMissing);
  CliHost host(options.yes ? DriveAnswer::kYes : DriveAnswer::kAsk);
  Engine engine(host, context.settings, context.locale);
  engine.IgnorePrefix = IgnorePrefixFrom(context.settings.Prefix);
  if (options.dry_run) return DryRun(engine, context, host);

  int errors = 0;
  engine.RunMessages.SetListener([&](const std::string& line) {
    host.NoteLogLine();
    host.FinishStatusLine();
    PrintLine(line);
    if (StartsWith(line, "Error at: ")) ++errors;
  });
  host.Watch(&engine);
  CommandOutcome outcome;
  {
    AbortOnSignals signals(engine.AbortRun);
    try {
      outcome = BackupCommand(engine, context.jobs, context.paths.ConfigFileName);
    } catch (...) {
      host.FinishStatusLine();
      WriteMessages(engine, context.paths);
      throw;
    }
  }
  host.FinishStatusLine();
  WriteMessages(engine, context.paths);
  std::fflush(stdout);
  if (outcome == CommandOutcome::kRefused) return kExitCannotRun;
  if (AbortOnSignals::received() != 0) return 128 + AbortOnSignals::received();
  return errors > 0 ? kExitErrors : kExitOk;
}

}  // namespace

int RunCommand(const CliOptions& options) {
  if (options.command == "list") return List(options);
  if (options.command == "backup") return Backup(options);
  throw UsageError("unknown command " + options.command);
}

}  // namespace korvisto::cli
