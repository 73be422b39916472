#include "cli/cli_commands.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "core/automatic_mode.h"
#include "core/backup_date.h"
#include "core/backup_run.h"
#include "core/clean_run.h"
#include "core/commands.h"
#include "core/engine.h"
#include "core/job_scan.h"
#include "core/path_map.h"
#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/restore_run.h"
#include "core/restore_scan.h"

namespace korvisto::cli {
namespace {

// A command that runs the engine with its run log on standard output and the message file
// written at its end, as the window program does at program end.
class Session {
 public:
  Session(const CliOptions& options, FolderCreation creation)
      : context_(LoadContext(options, creation)),
        host_(options.yes ? DriveAnswer::kYes : DriveAnswer::kAsk),
        engine_(host_, context_.settings, context_.locale) {
    engine_.IgnorePrefix = IgnorePrefixFrom(context_.settings.Prefix);
  }

  Context& context() { return context_; }
  CliHost& host() { return host_; }
  Engine& engine() { return engine_; }

  // Runs `command` with the log printed as it grows and SIGINT / SIGTERM stopping it, then
  // writes the message file (also when the command throws). Returns the exit status: 2 when the
  // command refused to run, 128 + the signal that stopped it, 1 when `failed` says so for the
  // finished run (or an "Error at:" line was written), else 0.
  template <typename Command, typename Failed>
  int Run(const Command& command, const Failed& failed) {
    int error_lines = 0;
    engine_.RunMessages.SetListener([&](const std::string& line) {
      host_.NoteLogLine();
      host_.FinishStatusLine();
      PrintLine(line);
      if (StartsWith(line, "Error at: ")) ++error_lines;
    });
    host_.Watch(&engine_);
    CommandOutcome outcome;
    {
      AbortOnSignals signals(engine_.AbortRun);
      try {
        outcome = command();
      } catch (...) {
        Finish();
        throw;
      }
    }
    Finish();
    if (outcome == CommandOutcome::kRefused) return kExitCannotRun;
    if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
    return error_lines > 0 || failed() ? kExitErrors : kExitOk;
  }
  template <typename Command>
  int Run(const Command& command) {
    return Run(command, [] { return false; });
  }

 private:
  void Finish() {
    host_.FinishStatusLine();
    WriteMessages(engine_, context_.paths);
    std::fflush(stdout);
  }

  Context context_;
  CliHost host_;
  Engine engine_;
};

FolderCreation CreationFor(const CliOptions& options) {
  return options.dry_run ? FolderCreation::kLeaveMissing : FolderCreation::kCreateMissing;
}

std::string Arrow(const Dateirec& entry) { return entry.FileName + " → " + entry.Destname; }

int List(const CliOptions& options) {
  Session session(options, FolderCreation::kLeaveMissing);
  ScanJobRows(session.engine(), session.context().jobs, ExcludedRows::kSkip);
  session.host().FinishStatusLine();
  const Engine& engine = session.engine();
  for (int i = 0; i < engine.FileCount; ++i) {
    PrintLine(Arrow(engine.FileList[static_cast<size_t>(i)]));
  }
  return kExitOk;
}

// The entries that a backup would copy, one line each; nothing is written anywhere.
int BackupDryRun(Session& session) {
  Engine& engine = session.engine();
  AbortOnSignals signals(engine.AbortRun);
  ScanJobRows(engine, session.context().jobs, ExcludedRows::kSkip);
  session.host().FinishStatusLine();
  int errors = 0;
  for (int i = 0; i < engine.FileCount && !engine.AbortRun; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    try {
      if (NeedsBackup(engine, i)) PrintLine(Arrow(entry));
    } catch (...) {
      PrintLine("Error at: " + Arrow(entry));
      ++errors;
    }
  }
  if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
  return errors > 0 ? kExitErrors : kExitOk;
}

// The rule of the automatic mode: the date of the last backup from the default configuration
// (today when it has none, as the window program takes it at start) and the settings' interval.
// When no backup is due, prints the date of the next one and returns false.
bool ReportUnlessDue(const Context& context) {
  const TDateTime now = Now();
  const TDateTime last_backup = ReadBackupDate(context.paths.ConfigFileName, now, context.locale);
  const int32_t interval = context.settings.Tage;
  if (BackupDue(now, last_backup, interval)) return true;
  PrintLine("Next Backup at " + FormatDateTime(context.locale.short_date_format,
                                               last_backup + interval, context.locale));
  return false;
}

int Backup(const CliOptions& options) {
  Session session(options, CreationFor(options));
  if (options.dry_run) return BackupDryRun(session);
  if (options.if_due && !ReportUnlessDue(session.context())) return kExitOk;
  return session.Run([&] {
    return BackupCommand(session.engine(), session.context().jobs,
                         session.context().paths.ConfigFileName);
  });
}

int Restore(const CliOptions& options) {
  Session session(options, FolderCreation::kCreateMissing);
  const RestoreChoice choice{options.mode.value_or(kOnlyMissing), options.to.value_or("/")};
  return session.Run([&] {
    return RestoreCommand(session.engine(), session.context().jobs,
                          [&] { return std::optional(choice); });
  });
}

// A relative folder on the command line is taken from the working folder.
std::string Absolute(const std::string& folder) {
  if (StartsWith(folder, "/")) return folder;
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) throw CannotRun("cannot read the working folder");
  cwd.resize(cwd.find('\0'));
  return IncludeTrailingPathDelimiter(cwd) + folder;
}

int RestoreFolder(const CliOptions& options) {
  Session session(options, FolderCreation::kCreateMissing);
  const std::string folder = SelectedRestoreFolder(session.context().jobs.Zielverzeichnis,
                                                   Absolute(options.arguments.front()),
                                                   session.engine().IgnorePrefix, DirectoryExists);
  const SelectiveRestoreChoice choice{options.mode.value_or(kOnlyMissing), folder,
                                      options.to.value_or("/")};
  return session.Run([&] {
    return SelectiveRestoreCommand(session.engine(), session.context().jobs,
                                   [&] { return std::optional(choice); });
  });
}

int Compare(const CliOptions& options) {
  Session session(options, FolderCreation::kCreateMissing);
  return session.Run([&] { return CompareCommand(session.engine(), session.context().jobs); },
                     [&] { return session.engine().ResultCount > 0; });
}

// The backup files that a clean would delete, one per line; nothing is deleted.
int CleanDryRun(Session& session, const std::string& root) {
  if (const std::optional<std::string> problem = CleanRootProblem(root)) throw CannotRun(*problem);
  Engine& engine = session.engine();
  AbortOnSignals signals(engine.AbortRun);
  engine.ResetFileList();
  CollectRestoreFiles(engine, session.context().jobs.Zielverzeichnis, root);
  session.host().FinishStatusLine();
  for (int i = 0; i < engine.FileCount && !engine.AbortRun; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    if (!FileExists(entry.Destname)) PrintLine(entry.FileName);
  }
  return AbortOnSignals::ExitStatus();
}

int Clean(const CliOptions& options) {
  Session session(options, CreationFor(options));
  const std::string root = options.root.value_or("/");
  if (options.dry_run) return CleanDryRun(session, root);
  return session.Run([&] {
    return CleanCommand(session.engine(), session.context().jobs,
                        [&] { return std::optional(root); });
  });
}

}  // namespace

int RunCommand(const CliOptions& options) {
  if (options.command == "list") return List(options);
  if (options.command == "backup") return Backup(options);
  if (options.command == "restore") return Restore(options);
  if (options.command == "restore-folder") return RestoreFolder(options);
  if (options.command == "compare") return Compare(options);
  if (options.command == "clean") return Clean(options);
  throw UsageError("unknown command " + options.command);
}

}  // namespace korvisto::cli
