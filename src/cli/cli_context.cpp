/*
 * Turns the command line and the stored configuration into the context a command works in, and
 * ties signals and the message file to a run. LoadContext settles the paths first, then the
 * configuration file, then the settings, and throws CannotRun when a command could not start with
 * them. AbortOnSignals spans a run: its handler only raises the run's abort flag and keeps the
 * signal's number for the exit status.
 */
#include "cli/cli_context.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cli/cli_commands.h"
#include "cli/cli_journal.h"
#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "core/config/job_list_file.h"
#include "core/platform/file_system.h"
#include "core/platform/system_locale.h"
#include "core/runs/engine.h"
#include "core/runs/message_file.h"

namespace korvisto::cli {

std::string ConfigFile(const CliOptions& options, const UserPaths& paths) {
  return options.config.value_or(paths.ConfigFileName);
}

// Throws only when the probe succeeds and finds no file; a probe that itself fails passes here.
void RequireConfigFile(const std::string& file) {
  const Result<FileState> there = ProbeFile(file);
  if (there && *there == FileState::kNoFile) {
    throw CannotRun("cannot find the configuration file " + file +
                    "; 'korvisto-cli init' writes one");
  }
}

Context LoadContext(const CliOptions& options, FolderCreation creation, ContextUse use) {
  Context context;
  context.paths = InitUserPaths(kProgramName, creation);
  context.config_file = ConfigFile(options, context.paths);
  context.locale = LocaleFromEnvironment();
  RequireConfigFile(context.config_file);

  LoadJobList(context.jobs, context.config_file, nullptr);
  // The order sets the precedence: the default configuration first, then a different file chosen
  // by the options, then the single options below.
  ReadStoredSettings(context.paths.ConfigFileName, context.locale, context.settings);
  if (context.config_file != context.paths.ConfigFileName) {
    ReadStoredSettings(context.config_file, context.locale, context.settings);
  }
  if (options.pause) context.settings.Sekunden = *options.pause;
  if (options.prefix) context.settings.Prefix = *options.prefix;
  if (options.hash) context.settings.Hash = *options.hash;

  // Showing needs no runnable job list, so it leaves before the tidying and the checks that would
  // throw.
  if (use == ContextUse::kShow) return context;
  TidyJobList(context.jobs);
  if (context.jobs.RowCount() < 2) {
    throw CannotRun("no folders to back up in " + context.config_file);
  }
  if (TargetFolderBlank(context.jobs)) {
    throw CannotRun("no target folder set in " + context.config_file);
  }
  return context;
}

std::string AbsoluteFolder(const std::string& folder) {
  // Left as it is, since std::filesystem takes "~" for an ordinary relative name and would put the
  // working folder before it.
  if (folder.starts_with("~/")) return folder;
  std::filesystem::path path = folder;
  if (path.is_relative()) {
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
      throw CannotRun("cannot read the working folder");
    }
    // Cuts the buffer at getcwd's terminator, so that no zero bytes end up inside the joined path.
    cwd.resize(cwd.find('\0'));
    path = std::filesystem::path(cwd) / path;
  }
  std::string normal = path.lexically_normal().string();
  // "/data/a/../b/" normalizes to "/data/b/" and becomes "/data/b"; the root "/" keeps its slash.
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

std::string KeptVersionsText(const std::string& folder, int32_t days) {
  return EscapeName(folder) + ", kept " + std::to_string(days) + " days";
}

AbortOnSignals::AbortOnSignals(std::atomic<bool>& abort_run) {
  // Set before the handlers are installed, so that a signal arriving at once finds the flag.
  abort_run_ = &abort_run;
  struct sigaction action = {};
  action.sa_handler = &AbortOnSignals::Handle;
  sigemptyset(&action.sa_mask);
  // A write to the terminal that the signal meets goes on: a line is never half shown.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &old_int_);
  sigaction(SIGTERM, &action, &old_term_);
}

AbortOnSignals::~AbortOnSignals() {
  // The old handlers return before the pointer is cleared, the reverse of the constructor's order.
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  abort_run_ = nullptr;
}

// The number outlives the object, so callers may ask after the run: SIGINT (2) gives 130, SIGTERM
// (15) gives 143.
int AbortOnSignals::ExitStatus() { return received_ == 0 ? 0 : 128 + received_; }

void AbortOnSignals::Handle(int signal) {
  received_ = signal;
  if (abort_run_ != nullptr) abort_run_->store(true);
}

// A failure is told to the user here and also returned, so the caller need only choose the exit
// status.
Status WriteMessages(const Engine& engine, const UserPaths& paths) {
  const Result<bool> written = WriteMessageFile(engine, paths.AppDataFolder);
  if (!written) {
    Complain(Severity::kError, "cannot write the message file: " + FailureText(written.failure()));
  }
  return written.status();
}

}  // namespace korvisto::cli
