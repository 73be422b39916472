// How far the command at hand has come and how the last run ended: what the main window's status
// bar shows. A run's start and end, and a scan's count of files found, come from the engine's
// events; the run's place comes from its catalogue (the entry it is at, the lengths the scan
// found). Nothing is read from captions or log text.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale.h"
#include "core/runs/engine.h"
#include "core/scan/run_event.h"

namespace korvisto::gui {

// Where a run stands at one moment.
struct RunPosition {
  RunKind run = RunKind::kBackup;
  int32_t files_done = 0;   // entries of the catalogue gone through
  int32_t files_total = 0;  // entries the scan found
  int64_t bytes_done = 0;   // the lengths of the entries gone through, as the scan found them
  int64_t bytes_total = 0;
  std::string current_file{};  // the file the run is at; "" once it has gone through all
  // Bytes gone through per second, once a second of the run has passed.
  std::optional<int64_t> bytes_per_second{};
  // What is left at the pace so far, once a second has passed and something was gone through.
  std::optional<int64_t> seconds_left{};
};

enum class RunEnd { kFinished, kStopped };

// How a run ended.
struct RunOutcome {
  RunKind run = RunKind::kBackup;
  RunEnd end = RunEnd::kFinished;
  RunTally tally{};
  TDateTime at = 0;  // local time of the end
};

// The clocks a RunProgress reads: a monotonic one for the pace, the wall clock for the end.
struct ProgressClocks {
  std::function<int64_t()> monotonic_ms;
  std::function<TDateTime()> now;
};

// The system's clocks.
ProgressClocks SystemClocks();

class RunProgress {
 public:
  enum class Stage { kIdle, kScanning, kRunning };

  // Listens to `engine` from now on; `engine` must outlive the listening. `changed` is called
  // when the stage changes, a scan counts more files, or a run ends.
  RunProgress(Engine& engine, std::function<void()> changed,
              ProgressClocks clocks = SystemClocks());
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  Stage stage() const { return stage_; }
  // The files the scan at hand has found so far.
  int32_t files_found() const { return files_found_; }
  // Where the run at hand is now; meaningful in the stage kRunning.
  RunPosition Sample();
  // The run that ended last since the program started.
  const std::optional<RunOutcome>& last() const { return last_; }
  // The command has returned: a scan that led to no run (stopped, declined, nothing found)
  // is over.
  void CommandEnded();

 private:
  void Heard(const RunEvent& event);
  void SetStage(Stage stage);

  Engine& engine_;
  std::function<void()> changed_;
  ProgressClocks clocks_;
  Stage stage_ = Stage::kIdle;
  int32_t files_found_ = 0;
  RunKind run_ = RunKind::kBackup;
  int64_t started_ms_ = 0;
  int32_t files_total_ = 0;
  int64_t bytes_total_ = 0;
  // The lengths of the entries below counted_ are summed up in bytes_counted_.
  int32_t counted_ = 0;
  int64_t bytes_counted_ = 0;
  std::optional<RunOutcome> last_;
};

// "12 of 40 files · 1.2 MB of 3.4 MB · 2.0 MB/s · about 5 s left": the parts not yet known left
// out.
QString PositionText(const RunPosition& position);

// "Backup finished 15.12.2026 21:03:15: 3 files copied (12 bytes)", with the errors when there
// were any; the moment as DateTimeToStr gives it in `locale`.
QString OutcomeText(const RunOutcome& outcome, const Locale& locale);

// The status line after a run that `outcome` tells of was stopped: "Backup stopped: 3 files
// copied (12 bytes)", with the errors when there were any.
QString StoppedCaption(const RunOutcome& outcome);

// "about 1 h 05 min", "about 3 min 05 s", "about 12 s": the time left, rounded to its two
// largest units.
QString TimeLeftText(int64_t seconds);

}  // namespace korvisto::gui
