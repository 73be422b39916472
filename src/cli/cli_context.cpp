#include "cli/cli_context.h"

#include <cstdio>

#include "cli/cli_commands.h"
#include "core/engine.h"
#include "core/job_list_file.h"
#include "core/message_file.h"
#include "core/path_utils.h"
#include "core/platform/file_system.h"

namespace korvisto::cli {

Context LoadContext(const CliOptions& options, FolderCreation creation) {
  Context context;
  context.paths = InitUserPaths(kProgramName, creation);
  context.config_file = options.config.value_or(context.paths.ConfigFileName);
  context.locale = Locale::FromEnvironment();
  if (options.config && !FileExists(*options.config)) {
    throw CannotRun("cannot find the configuration file " + *options.config);
  }

  LoadJobList(context.jobs, context.config_file, nullptr);
  ReadStoredSettings(context.paths.ConfigFileName, context.locale, context.settings);
  if (context.config_file != context.paths.ConfigFileName) {
    ReadStoredSettings(context.config_file, context.locale, context.settings);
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

AbortOnSignals::AbortOnSignals(std::atomic<bool>& abort_run) {
  abort_run_ = &abort_run;
  struct sigaction action = {};
  action.sa_handler = &AbortOnSignals::Handle;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &old_int_);
  sigaction(SIGTERM, &action, &old_term_);
}

AbortOnSignals::~AbortOnSignals() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  abort_run_ = nullptr;
}

int AbortOnSignals::ExitStatus() { return received_ == 0 ? 0 : 128 + received_; }

void AbortOnSignals::Handle(int signal) {
  received_ = signal;
  if (abort_run_ != nullptr) abort_run_->store(true);
}

bool WriteMessages(const Engine& engine, const UserPaths& paths) {
  try {
    WriteMessageFile(engine, paths.AppDataFolder);
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvisto-cli: cannot write the message file: %s\n", error.what());
    return false;
  }
}

}  // namespace korvisto::cli
