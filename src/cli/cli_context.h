// What the commands of korvisto-cli share: the configuration they read, standard output, the
// signals that stop a run, and the end of the program.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>

#include "cli/cli_options.h"
#include "core/base/locale_formats.h"
#include "core/config/job_list.h"
#include "core/config/settings.h"
#include "core/config/user_paths.h"
#include "core/platform/failure.h"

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

// What a command needs of the configuration it reads.
enum class ContextUse {
  kRun,   // it scans: job rows and a target folder are needed
  kShow,  // it shows what there is, also an empty list
};

// The configuration file a command works on: --config FILE, else the default configuration file.
std::string ConfigFile(const CliOptions& options, const UserPaths& paths);

// Reads the configuration: the job list from ConfigFile; the settings from that file where it
// has them, else from the default configuration file, else the design values (each file as
// ReadStoredSettings reads it, as the window program's dialog would load it), then --pause,
// --prefix and --hash / --no-hash. `creation` says whether the per-user folder is created
// (commands that write the date or the message file need it). Throws CannotRun
// (cli_commands.h) for a missing configuration file (--config FILE, or with kShow the default
// one), and with kRun for a list without job rows or a blank target folder; FileError or
// ConfigError for a file that cannot be read or taken.
Context LoadContext(const CliOptions& options, FolderCreation creation,
                    ContextUse use = ContextUse::kRun);

// Throws CannotRun for a configuration file `file` that is not there: "cannot find the
// configuration file FILE; 'korvisto-cli init' writes one". One that cannot be looked at is left
// to the load that follows, which says why.
void RequireConfigFile(const std::string& file);

// `folder` as an absolute path: a relative one is taken from the working folder; "." and ".."
// parts and a trailing "/" are dropped. A leading "~/" stays, as job folders may keep it. Throws
// CannotRun when the working folder cannot be read.
std::string AbsoluteFolder(const std::string& folder);

// Writes `line` and a line break to standard output, bytes unchanged.
void PrintLine(const std::string& line);

// How the commands name the versions folder `folder` that keeps versions for `days` days:
// "FOLDER, kept DAYS days", names that are no valid UTF-8 escaped (EscapeName).
std::string KeptVersionsText(const std::string& folder, int32_t days);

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
// with the reason, and returned.
Status WriteMessages(const Engine& engine, const UserPaths& paths);

}  // namespace korvisto::cli
