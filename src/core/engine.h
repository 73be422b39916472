// The engine: the catalogue of files that a command works on and the state that scans and runs
// share.
//
// One Engine lives as long as the program (a fresh one in each test). Its state is read and
// written directly by the commands; the names are the program's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/dir_scan.h"
#include "core/host.h"
#include "core/platform/locale.h"
#include "core/run_event.h"
#include "core/run_log.h"
#include "core/settings.h"

namespace korvisto {

// One catalogue entry. In a backup catalogue FileName is the source file and Destname its place
// in the backup; a restore catalogue holds them the other way round.
struct Dateirec {
  std::string FileName;    // the file that the run reads
  std::string Destname;    // the file that the run writes or compares against
  TDateTime Filedate = 0;  // last-write time of FileName at scan time
  int64_t Filelen = 0;     // length of FileName at scan time
};

class Engine {
 public:
  // `host` and `settings` must outlive the engine; the settings are read when a command starts,
  // so a change takes effect with the next command.
  Engine(Host& host, const Settings& settings, Locale locale);

  // Entries 0 to FileCount-1 are valid; the length grows by 1000 entries when it is full.
  std::vector<Dateirec> FileList;
  int32_t FileCount = 0;
  int32_t FileIndex = 0;               // the entry the current run is at
  int32_t ResultCount = 0;             // files copied, deleted, or differences found
  std::atomic<bool> AbortRun = false;  // set to stop the current command (also by a signal)
  bool HashCheck = false;              // content check by digest, taken from the settings
  int32_t FilePause = 0;               // milliseconds waited on entering each folder of a walk
  std::string IgnorePrefix;            // "" or a leading folder part ending in "/"
  std::string TargetBase;
  std::string SourceBase;
  std::vector<std::string> ExcludedFolders;
  RunLog RunMessages;
  RunTally Tally;  // what the current command did, counted from its events

  Host& host() const { return host_; }
  const Settings& settings() const { return settings_; }
  const Locale& locale() const { return locale_; }

  // Empties the catalogue, clears the three counters and the tally, and takes HashCheck from the
  // settings.
  void ResetFileList();

  // Walks `folder` for files matching `mask` with the engine's FilePause, as `rules` say.
  // Before each file found it lets the host process messages when 100 ms have passed since the
  // walk started or last did so, so that a walk over many files stays responsive without a
  // pause.
  void ScanTree(const std::string& folder, const std::string& mask, const WalkRules& rules,
                const EntryCallback& entry);

  // Reports what a scan or run did: counts the event in Tally, adds its log line (FormatLogLine,
  // stamped now) to RunMessages, then hands the event and its line to every listener, in the
  // order they were added.
  void Report(const RunEvent& event);

  using RunEventListener = std::function<void(const RunEvent& event, const std::string& line)>;
  // `listener` hears every event from now on, for the engine's lifetime.
  void AddListener(RunEventListener listener);

  // Appends one entry, growing FileList by 1000 entries when it is full.
  void AppendEntry(Dateirec entry);

 private:
  Host& host_;
  const Settings& settings_;
  Locale locale_;
  std::vector<RunEventListener> listeners_;
};

// The loop of every run of kind `run`: reports kRunStarted, takes the entries from FileIndex 0 to
// FileCount - 1 with `step`, waits `pause_ms` after each entry for which `step` returns true
// (acted upon) with DelayWithMessages (dir_scan.h), so messages are processed while it waits,
// and lets the host process messages after every 100th entry and after any entry that ends
// 100 ms or more after the loop started or last did so (also in runs of fewer than 100
// entries, whose progress timer then ticks). Then, whether it reached the end or stopped on
// AbortRun (after the current entry), it calls `conclude` (when given), which finishes what the
// run wrote and returns whether that succeeded. Reports kRunFinished with ResultCount when it
// reached the end, kRunStopped when it stopped. Returns whether it reached the end and
// `conclude` succeeded.
bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                  const std::function<bool(int32_t)>& step,
                  const std::function<bool()>& conclude = {});

}  // namespace korvisto
