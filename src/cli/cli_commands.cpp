#include "cli/cli_commands.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_completion.h"
#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "cli/cli_setup_commands.h"
#include "cli/cli_version_commands.h"
#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "core/config/automatic_mode.h"
#include "core/config/backup_date.h"
#include "core/platform/clock.h"
#include "core/platform/failure.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"
#include "core/platform/process_priority.h"
#include "core/platform/target_folder.h"
#include "core/runs/backup_run.h"
#include "core/runs/clean_run.h"
#include "core/runs/commands.h"
#include "core/runs/engine.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_run.h"
#include "core/runs/restore_scan.h"
#include "core/runs/run_target.h"

namespace korvisto::cli {
namespace {

// --priority, else low for a run that nobody waits for (--if-due) unless the settings say
// otherwise.
RunPriority RunPriorityOf(const CliOptions& options, const Settings& settings) {
  if (options.priority) return *options.priority;
  return options.if_due && settings.Lowpriority ? RunPriority::kLow : RunPriority::kNormal;
}

// A command over the engine, in the configuration's context, shown as `output`.
class Session {
 public:
  Session(const CliOptions& options, FolderCreation creation, Output output,
          CommandSummary& summary)
      : options_(options),
        output_(output),
        summary_(summary),
        context_(LoadContext(options, creation)),
        host_(options.yes ? DriveAnswer::kYes : DriveAnswer::kAsk,
              options.verbosity == Verbosity::kQuiet ? StatusDisplay::kNone
                                                     : StatusDisplay::kOnTerminal),
        engine_(host_, context_.settings, context_.locale) {
    engine_.IgnorePrefix = IgnorePrefixFrom(context_.settings.Prefix);
    engine_.BackupDateFile = context_.paths.ConfigFileName;
    host_.Watch(&engine_);
    // Standard output shows the lines as they come; the message file needs them only at the end.
    engine_.RunMessages = RunLog(LogKeeping::kScratchFile);
    engine_.AddListener([this](const RunEvent& event, const std::string& line) {
      host_.Hear(event);
      RecordFinding(event, summary_);
      // A stop is said in the summary too, wherever the command was when it came.
      if (event.kind == RunEventKind::kRunStopped)
        summary_.message = StopText(event.run, event.count);
      if (event.kind == RunEventKind::kDriveSummary) {
        summary_.details.Add("read_from_drive",
                             JsonObject().Add("copies", event.count).Add("bytes", event.size));
      }
      if (ShowsLine(output_, options_.verbosity, reader_, event.kind)) {
        host_.Print(LineStream(output_, options_.json, event.kind), SeverityOf(event.kind),
                    line + "\n");
      }
    });
  }

  // The summary gets what the engine counted, however the command ended, what the command
  // told the user when it could not go on, and the listing of a preview.
  ~Session() {
    summary_.tally = engine_.Tally;
    if (summary_.message.empty()) summary_.message = host_.refusal();
    if (output_ == Output::kPreview) summary_.details.Add("files", files_);
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const CliOptions& options() const { return options_; }
  Context& context() { return context_; }
  CliHost& host() { return host_; }
  Engine& engine() { return engine_; }

  // One entry of the command's listing on standard output (ListingEntry), or with --json of
  // the answer's files.
  void List(const std::string& name, const std::string& line, JsonObject file) {
    if (options_.json) {
      files_.push_back(std::move(file));
    } else {
      host_.Print(stdout, Severity::kInfo, ListingEntry(name, line, options_.null));
    }
  }

  // Runs `command` at the run's priority (RunPriorityOf), SIGINT / SIGTERM stopping it; a run
  // writes the message file also when the command throws. Returns the exit status (see ExitStatus):
  // 2 when the command refused to run or the message file leads through a link of another user,
  // 75 when another run works on its target or versions folder, 3 when the target or versions
  // folder is not there (its drive not mounted, or a new folder not created without --yes), 128 +
  // the signal that stopped it, 1 when something failed (an error event, a difference, an error
  // shown, the message file) or a run's confirmation declined, else 0.
  template <typename Command>
  int Run(const Command& command) {
    CommandOutcome outcome;
    {
      const ScopedRunPriority priority(RunPriorityOf(options_, context_.settings));
      AbortOnSignals signals(engine_.AbortRun);
      try {
        outcome = command();
      } catch (...) {
        IgnoreFailure(Finish(), "the exception ends the run; WriteMessages told the failure");
        throw;
      }
    }
    const Status messages = Finish();
    if (outcome == CommandOutcome::kBusy) return kExitBusy;
    if (outcome == CommandOutcome::kRefused ||
        (!messages.ok() && messages.failure().kind == Failure::Kind::kLinkOfAnotherUser)) {
      return kExitCannotRun;
    }
    if (outcome == CommandOutcome::kTargetMissing) return kExitTargetMissing;
    if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
    const RunTally& tally = engine_.Tally;
    const bool failed = tally.errors > 0 || tally.differences > 0 || host_.errors_shown() > 0 ||
                        (outcome == CommandOutcome::kDeclined && output_ == Output::kRun);
    return failed || !messages.ok() ? kExitErrors : kExitOk;
  }

 private:
  // Why the message file was not written; ok when it was (or had nothing to hold, or is not
  // written).
  Status Finish() {
    host_.FinishStatusLine();
    const Status written =
        output_ == Output::kPreview ? Status::Ok() : WriteMessages(engine_, context_.paths);
    std::fflush(stdout);
    return written;
  }

  const CliOptions& options_;
  const Output output_;
  const Reader reader_ = ReaderOfOutput();
  CommandSummary& summary_;
  Context context_;
  CliHost host_;
  Engine engine_;
  std::vector<JsonObject> files_;
};

Output OutputFor(const CliOptions& options) {
  return options.dry_run ? Output::kPreview : Output::kRun;
}

FolderCreation CreationFor(const CliOptions& options) {
  return options.dry_run ? FolderCreation::kLeaveMissing : FolderCreation::kCreateMissing;
}

// One catalogue entry as a line of output, its names escaped as in the run log.
std::string Arrow(const Dateirec& entry) {
  return EscapeName(entry.FileName) + " → " + EscapeName(entry.Destname);
}

// The same entry in a JSON answer: the file read and the place written.
JsonObject FromTo(const Dateirec& entry) {
  return JsonObject().Add("from", entry.FileName).Add("to", entry.Destname);
}

int List(const CliOptions& options, CommandSummary& summary) {
  Session session(options, FolderCreation::kLeaveMissing, Output::kPreview, summary);
  {
    // A signal ends the scan in order, so that its status line does not stay on the terminal.
    AbortOnSignals signals(session.engine().AbortRun);
    ScanJobRows(session.engine(), session.context().jobs, ExcludedRows::kSkip);
  }
  session.host().FinishStatusLine();
  if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
  const Engine& engine = session.engine();
  for (int i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    session.List(entry.FileName, Arrow(entry), FromTo(entry));
  }
  return engine.Tally.errors > 0 ? kExitErrors : kExitOk;
}

// The entries that a backup would copy, one each; nothing is written anywhere but the target's
// time probe, which is removed at once. Errors go to standard error.
int BackupDryRun(Session& session) {
  Engine& engine = session.engine();
  AbortOnSignals signals(engine.AbortRun);
  ScanJobRows(engine, session.context().jobs, ExcludedRows::kSkip);
  session.host().FinishStatusLine();
  RunTarget target(engine, RunKind::kBackup, engine.TargetBase);
  for (int i = 0; i < engine.FileCount && !engine.AbortRun; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    const Result<bool> needed = NeedsBackup(engine, i, target);
    if (!needed) {
      engine.ReportEntryFailure(RunKind::kBackup, entry, needed.failure());
    } else if (*needed) {
      session.List(entry.FileName, Arrow(entry), FromTo(entry));
    }
  }
  if (AbortOnSignals::ExitStatus() != 0) return AbortOnSignals::ExitStatus();
  return engine.Tally.errors > 0 ? kExitErrors : kExitOk;
}

// The rule of the automatic mode: the date of the last backup from the default configuration
// (due when it has none) and the settings' interval. When no backup is due, prints the date of
// the next one (not with -q, as nothing is amiss), keeps it as the summary's message and returns
// false.
bool ReportUnlessDue(Session& session, CommandSummary& summary) {
  const Context& context = session.context();
  const TDateTime now = Now();
  const TDateTime last_backup =
      ReadBackupDate(context.paths.ConfigFileName, context.locale).value_or(kNoBackupYet);
  const int32_t interval = context.settings.Tage;
  if (BackupDue(now, last_backup, interval)) return true;
  summary.message = "Next Backup at " + ShownDate(last_backup + interval, context.locale);
  summary.next_backup = DateToIsoText(last_backup + interval);
  if (session.options().verbosity != Verbosity::kQuiet) {
    session.host().Print(NoticeStream(session.options().json), Severity::kInfo,
                         summary.message + "\n");
  }
  return false;
}

int Backup(const CliOptions& options, CommandSummary& summary) {
  Session session(options, CreationFor(options), OutputFor(options), summary);
  if (options.dry_run) return BackupDryRun(session);
  if (options.if_due && !ReportUnlessDue(session, summary)) return kExitOk;
  return session.Run([&] {
    return BackupCommand(session.engine(), session.context().jobs,
                         session.context().paths.ConfigFileName);
  });
}

// The confirmation of a restore's dry run below the root folder `root`: lists each file it would
// write and declines. A file whose folder the run could not reach (a link of another user on
// the way) is reported as the run would report it instead; one whose place cannot be looked at
// is no part of the plan (PlanRestore reports it).
ConfirmRestore PrintRestorePlan(Session& session, const std::string& root) {
  return [&session, root](const std::vector<PlannedRestore>& plan) {
    session.host().FinishStatusLine();
    Engine& engine = session.engine();
    TargetFolder places(Trim(root), LinksBelowBase::kFollowOwned);
    for (const PlannedRestore& file : plan) {
      const Dateirec& entry = engine.FileList[static_cast<size_t>(file.index)];
      const Result<TargetFolder::Place> folder =
          places.OpenFolderOf(entry.Destname, MissingFolders::kLeave);
      if (!folder && !IsSystemError(folder.status(), ENOENT)) {
        engine.Report({.kind = RunEventKind::kError,
                       .run = RunKind::kRestore,
                       .path = entry.FileName,
                       .other = entry.Destname,
                       .reason = folder.failure()});
        continue;
      }
      const char* action = file.action == RestoreAction::kNew ? "new" : "replace";
      session.List(entry.Destname, Arrow(entry) + " (" + action + ")",
                   FromTo(entry).Add("action", action));
    }
    return false;
  };
}

int Restore(const CliOptions& options, CommandSummary& summary) {
  Session session(options, CreationFor(options), OutputFor(options), summary);
  const RestoreChoice choice{options.mode.value_or(kOnlyMissing), options.to.value_or("/"),
                             options.as_of};
  const ConfirmRestore confirm = options.dry_run ? PrintRestorePlan(session, choice.root) : nullptr;
  return session.Run([&] {
    return RestoreCommand(
        session.engine(), session.context().jobs, [&] { return std::optional(choice); }, confirm);
  });
}

int RestoreFolder(const CliOptions& options, CommandSummary& summary) {
  if (Trim(options.arguments.front()).empty()) throw CannotRun(kNoRestoreFolderText);
  Session session(options, CreationFor(options), OutputFor(options), summary);
  const std::string folder = SelectedRestoreFolder(session.context().jobs.Zielverzeichnis,
                                                   AbsoluteFolder(options.arguments.front()),
                                                   session.engine().IgnorePrefix, DirectoryExists);
  const SelectiveRestoreChoice choice{options.mode.value_or(kOnlyMissing), folder,
                                      options.to.value_or("/"), options.as_of};
  const ConfirmRestore confirm = options.dry_run ? PrintRestorePlan(session, choice.root) : nullptr;
  return session.Run([&] {
    return SelectiveRestoreCommand(
        session.engine(), session.context().jobs, [&] { return std::optional(choice); }, confirm);
  });
}

int Compare(const CliOptions& options, CommandSummary& summary) {
  Session session(options, FolderCreation::kCreateMissing, Output::kRun, summary);
  const ReadFrom copies = options.verify ? ReadFrom::kDrive : ReadFrom::kCache;
  return session.Run(
      [&] { return CompareCommand(session.engine(), session.context().jobs, copies); });
}

// Whether --max-delete allows deleting `count` files; if not, says so as an error, which the
// run and its dry run alike end with.
bool WithinMaxDelete(Session& session, size_t count) {
  const std::optional<int32_t> limit = session.options().max_delete;
  if (!limit || count <= static_cast<size_t>(*limit)) return true;
  session.host().ShowError(std::to_string(count) + " files would be deleted, more than " +
                           "--max-delete " + std::to_string(*limit) +
                           " allows; nothing was deleted.");
  return false;
}

// The confirmation of a clean: a dry run lists each backup file it would delete and declines;
// --max-delete declines more deletions than it allows, saying how many there are, in a dry run
// too.
ConfirmClean CleanConfirmation(Session& session) {
  const CliOptions& options = session.options();
  if (options.dry_run) {
    return [&session](const std::vector<int32_t>& to_delete) {
      session.host().FinishStatusLine();
      for (const int32_t index : to_delete) {
        const std::string& name = session.engine().FileList[static_cast<size_t>(index)].FileName;
        session.List(name, EscapeName(name), JsonObject().Add("path", name));
      }
      ReportUncheckedSources(session.engine());
      WithinMaxDelete(session, to_delete.size());
      return false;
    };
  }
  if (!options.max_delete) return nullptr;
  return [&session](const std::vector<int32_t>& to_delete) {
    return WithinMaxDelete(session, to_delete.size());
  };
}

int Clean(const CliOptions& options, CommandSummary& summary) {
  Session session(options, CreationFor(options), OutputFor(options), summary);
  const std::string root = options.root.value_or("/");
  const ConfirmClean confirm = CleanConfirmation(session);
  return session.Run([&] {
    return CleanCommand(
        session.engine(), session.context().jobs, [&] { return std::optional(root); }, confirm);
  });
}

}  // namespace

int RunCommand(const CliOptions& options, CommandSummary& summary) {
  if (options.command == "completion") {
    std::fputs(CompletionScript(options.arguments.front()).c_str(), stdout);
    return kExitOk;
  }
  // The commands that scan count what they did, also when they cannot start.
  if (options.command == "list" || options.command == "backup" || options.command == "restore" ||
      options.command == "restore-folder" || options.command == "compare" ||
      options.command == "clean") {
    summary.tally.emplace();
  }
  if (options.command == "list") return List(options, summary);
  if (options.command == "backup") return Backup(options, summary);
  if (options.command == "restore") return Restore(options, summary);
  if (options.command == "restore-folder") return RestoreFolder(options, summary);
  if (options.command == "compare") return Compare(options, summary);
  if (options.command == "clean") return Clean(options, summary);
  if (options.command == "versions") return ListVersions(options, summary);
  if (options.command == "restore-version") return RestoreVersion(options);
  return RunSetUpCommand(options, summary);
}

}  // namespace korvisto::cli
