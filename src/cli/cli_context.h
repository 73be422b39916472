// What the commands of korvisto-cli share: the configuration they read, standard output, the
// signals that stop a run, and the end of the program.
#pragma once

#include <atomic>
#include <csignal>
#include <string>

#include "cli/cli_options.h"
#include "core/job_list.h"
#include "core/platform/locale.h"
#include "core/settings.h"
#include "core/user_paths.h"

namespace korvisto {
class Engine;
}

namespace korvisto::cli {

// The job list of the chosen configuration file and the settings that scans and runs take.
struct Context {
  UserPaths paths;
  std::string config_file;
  JobList jobs;
  Settings settings;
  Locale locale;
};

// Reads the configuration: the job list from --config FILE or the default configuration file;
// the settings from FILE where it has them, else from the default configuration file, else the
// design values (each file as ReadStoredSettings reads it, as the window program's dialog would
// load it), then --pause, --prefix and --hash / --no-hash. `creation` says whether the
// per-user folder is created (commands that write the date or the message file need it).
// Throws CannotRun (cli_commands.h) for a missing FILE, a list without job rows or a blank
// target folder; FileError or ConfigError for a file that cannot be read or taken.
Context LoadContext(const CliOptions& options, FolderCreation creation);

// Writes `line` and a line break to standard output, bytes unchanged.
void PrintLine(const std::string& line);

// SIGINT and SIGTERM set AbortRun for as long as the guard lives: the run stops after the
// current file and the program ends in order.
class AbortOnSignals {
 public:
  explicit AbortOnSignals(std::atomic<bool>& abort_run);
  ~AbortOnSignals();
  AbortOnSignals(const AbortOnSignals&) = delete;
  AbortOnSignals& operator=(const AbortOnSignals&) = delete;

  // The exit status for a stopped command (128 + the signal), 0 when no signal came.
  static int ExitStatus();

 private:
  static void Handle(int signal);

  static inline std::atomic<bool>* abort_run_ = nullptr;
  static inline volatile std::sig_atomic_t received_ = 0;
  struct sigaction old_int_ = {};
  struct sigaction old_term_ = {};
};

// The end of the program: writes the message file. A failure is reported on standard error,
// with the reason, and gives false.
bool WriteMessages(const Engine& engine, const UserPaths& paths);

}  // namespace korvisto::cli
