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
#include "core/text_encoding.h"

namespace korvisto::cli {
namespace {

// How a command shows itself: a run prints its whole log on standard output and writes the
// message file at its end, as the window program does at program end; a preview (list, the dry
// runs) prints only its error lines, on standard error, and writes nothing.
enum class Output { kRun, kPreview };

// A command over the engine, in the configuration's context.
class Session {
 public:
  Session(const CliOptions& options, FolderCreation creation)
      : context_(LoadContext(options, creation)),
        host_(options.yes ? DriveAnswer::kYes : DriveAnswer::kAsk),
        engine_(host_, context_.settings, context_.locale) {
    engine_.IgnorePrefix = IgnorePrefixFrom(context_.settings.Prefix);
    // Standard output shows the lines as they come; the message file needs them only at the end.
    engine_.RunMessages = RunLog(LogKeeping::kScratchFile);
    engine_.AddListener([this](const RunEvent& event, const std::string& line) {
      host_.Hear(event);
      if (!whole_log_ && !IsFailure(event.kind)) return;
      host_.FinishStatusLine();
      if (whole_log_) {
        PrintLine(line);
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    });
  }

  Context& context() { return context_; }
  CliHost& host() { return host_; }
  Engine& engine() { return engine_; }

  // Runs `command` shown as `output`, SIGINT / SIGTERM stopping it; a run writes the message
  // file also when the command throws. Returns the exit status (see ExitStatus): 2 when the
  // command refused to run, 3 when the target folder is missing, 128 + the signal that stopped
  // it, 1 when something failed (an error event, a difference, an error shown, the message file)
  // or a run's confirmation declined, else 0.
  template <typename Command>
  int Run(const Command& command, Output output = Output::kRun) {
    whole_log_ = output == Output::kRun;
    host_.Watch(&engine_);
    CommandOutcome outcome;
    {
      AbortOnSignals signals(engine_.AbortRun);
      try {
        outcome = command();
      } catch (...) {
        Finish(output);
        throw;
      }
    }
    const bool messages_written = Finish(output);
    if (outcome == CommandOutcome::kRefused) return kExitCannotRun;
    if (outcome == CommandOutcome::kTargetMissing) return kExitTargetMissing;
    if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
    const RunTally& tally = engine_.Tally;
    const bool failed = tally.errors > 0 || tally.differences > 0 || host_.errors_shown() > 0 ||
                        (outcome == CommandOutcome::kDeclined && output == Output::kRun);
    return failed || !messages_written ? kExitErrors : kExitOk;
  }

 private:
  // Returns whether the message file was written (or had nothing to hold, or is not written).
  bool Finish(Output output) {
    host_.FinishStatusLine();
    const bool written = output == Output::kPreview || WriteMessages(engine_, context_.paths);
    std::fflush(stdout);
    return written;
  }

  Context context_;
  CliHost host_;
  Engine engine_;
  bool whole_log_ = false;
};

FolderCreation CreationFor(const CliOptions& options) {
  return options.dry_run ? FolderCreation::kLeaveMissing : FolderCreation::kCreateMissing;
}

// One catalogue entry as a line of output, its names escaped as in the run log.
std::string Arrow(const Dateirec& entry) {
  return EscapeName(entry.FileName) + " → " + EscapeName(entry.Destname);
}

int List(const CliOptions& options) {
  Session session(options, FolderCreation::kLeaveMissing);
  ScanJobRows(session.engine(), session.context().jobs, ExcludedRows::kSkip);
  session.host().FinishStatusLine();
  const Engine& engine = session.engine();
  for (int i = 0; i < engine.FileCount; ++i) {
    PrintLine(Arrow(engine.FileList[static_cast<size_t>(i)]));
  }
  return engine.Tally.errors > 0 ? kExitErrors : kExitOk;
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
  return errors > 0 || engine.Tally.errors > 0 ? kExitErrors : kExitOk;
}

// The rule of the automatic mode: the date of the last backup from the default configuration
// (due when it has none) and the settings' interval. When no backup is due, prints the date of
// the next one and returns false.
bool ReportUnlessDue(const Context& context) {
  const TDateTime now = Now();
  const TDateTime last_backup =
      ReadBackupDate(context.paths.ConfigFileName, context.locale).value_or(kNoBackupYet);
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

// The confirmation of a restore's dry run: prints each file it would write and declines.
ConfirmRestore PrintRestorePlan(const Engine& engine) {
  return [&engine](const std::vector<PlannedRestore>& plan) {
    for (const PlannedRestore& file : plan) {
      PrintLine(Arrow(engine.FileList[static_cast<size_t>(file.index)]) +
                (file.action == RestoreAction::kNew ? " (new)" : " (replace)"));
    }
    return false;
  };
}

int Restore(const CliOptions& options) {
  Session session(options, CreationFor(options));
  const RestoreChoice choice{options.mode.value_or(kOnlyMissing), options.to.value_or("/")};
  const ConfirmRestore confirm = options.dry_run ? PrintRestorePlan(session.engine()) : nullptr;
  return session.Run(
      [&] {
        return RestoreCommand(
            session.engine(), session.context().jobs, [&] { return std::optional(choice); },
            confirm);
      },
      options.dry_run ? Output::kPreview : Output::kRun);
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
  if (Trim(options.arguments.front()).empty()) throw CannotRun(kNoRestoreFolderText);
  Session session(options, CreationFor(options));
  const std::string folder = SelectedRestoreFolder(session.context().jobs.Zielverzeichnis,
                                                   Absolute(options.arguments.front()),
                                                   session.engine().IgnorePrefix, DirectoryExists);
  const SelectiveRestoreChoice choice{options.mode.value_or(kOnlyMissing), folder,
                                      options.to.value_or("/")};
  const ConfirmRestore confirm = options.dry_run ? PrintRestorePlan(session.engine()) : nullptr;
  return session.Run(
      [&] {
        return SelectiveRestoreCommand(
            session.engine(), session.context().jobs, [&] { return std::optional(choice); },
            confirm);
      },
      options.dry_run ? Output::kPreview : Output::kRun);
}

int Compare(const CliOptions& options) {
  Session session(options, FolderCreation::kCreateMissing);
  return session.Run([&] { return CompareCommand(session.engine(), session.context().jobs); });
}

// The confirmation of a clean: a dry run prints each backup file it would delete and declines;
// --max-delete declines more deletions than it allows, saying how many there are.
ConfirmClean CleanConfirmation(const CliOptions& options, const Engine& engine) {
  if (options.dry_run) {
    return [&engine](const std::vector<int32_t>& to_delete) {
      for (const int32_t index : to_delete) {
        PrintLine(EscapeName(engine.FileList[static_cast<size_t>(index)].FileName));
      }
      return false;
    };
  }
  if (!options.max_delete) return nullptr;
  return [limit = *options.max_delete](const std::vector<int32_t>& to_delete) {
    if (to_delete.size() <= static_cast<size_t>(limit)) return true;
    std::fprintf(stderr,
                 "korvisto-cli: %zu files would be deleted, more than --max-delete %d allows; "
                 "nothing was deleted.\n",
                 to_delete.size(), limit);
    return false;
  };
}

int Clean(const CliOptions& options) {
  Session session(options, CreationFor(options));
  const std::string root = options.root.value_or("/");
  const ConfirmClean confirm = CleanConfirmation(options, session.engine());
  return session.Run(
      [&] {
        return CleanCommand(
            session.engine(), session.context().jobs, [&] { return std::optional(root); }, confirm);
      },
      options.dry_run ? Output::kPreview : Output::kRun);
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
