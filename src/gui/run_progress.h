// How far the command at hand has come and how the last run ended: what the main window's status
// bar shows. A run's start and end, and a scan's count of files found, come from the engine's
// events; the run's place comes from its catalogue (the entry it is at, the lengths the scan
// found). Nothing is read from captions or log text.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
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
  // How much of the run's work is done, 0 to 1000 (RunWork: files and bytes both count).
  int32_t per_mille = 0;
  // Bytes gone through per second, once a second of the run has passed.
  std::optional<int64_t> bytes_per_second{};
  // What is left at the recent pace, once that pace is steady (RunProgress::Sample).
  std::optional<int64_t> seconds_left{};
};

// The work of going through `files` files of `bytes` bytes in all: each file counts as
// kFileWork bytes beside its own. Opening, creating, closing and dating a file takes about a
// millisecond, in which a disk copies some hundred kilobytes: a run of many small files is paced
// by their number, one of few large files by their bytes.
inline constexpr int64_t kFileWork = 256 * 1024;
inline int64_t RunWork(int64_t files, int64_t bytes) { return files * kFileWork + bytes; }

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
  // when the stage changes, a scan counts more files, a run ends, or a compare that ended says
  // what it read from the drive (kDriveSummary, which last() then holds too).
  RunProgress(Engine& engine, std::function<void()> changed,
              ProgressClocks clocks = SystemClocks());
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  Stage stage() const { return stage_; }
  // The files the scan at hand has found so far.
  int32_t files_found() const { return files_found_; }
  // Where the run at hand is now; meaningful in the stage kRunning. Each call is also a
  // measurement of the pace: the time left is given once the samples of the last
  // kPaceWindowMs span kSteadyMs at least and the pace over the older half of them is within
  // kSteadiness of the pace over the newer half; it is the work left at the pace over them all.
  RunPosition Sample();
  static constexpr int64_t kPaceWindowMs = 10000;
  static constexpr int64_t kSteadyMs = 4000;
  static constexpr double kSteadiness = 0.25;
  // The run that ended last since the program started.
  const std::optional<RunOutcome>& last() const { return last_; }
  // The command has returned: a scan that led to no run (stopped, declined, nothing found)
  // is over.
  void CommandEnded();

 private:
  void Heard(const RunEvent& event);
  void SetStage(Stage stage);
  // Takes the sample of `work` done of `total` at `now_ms`, and gives the time left when the
  // pace is steady (Sample).
  std::optional<int64_t> SecondsLeft(int64_t now_ms, int64_t work, int64_t total);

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
  // The work done at the moments of the last samples, oldest first.
  struct WorkAt {
    int64_t ms;
    int64_t work;
  };
  std::deque<WorkAt> paces_;
  std::optional<RunOutcome> last_;
};

// "12 of 40 files · 1.2 MB of 3.4 MB · 2.0 MB/s · about 5 s left": the parts not yet known left
// out.
QString PositionText(const RunPosition& position);

// ", 2 errors" when steps of the run that `tally` counted failed, else "".
QString ErrorsText(const RunTally& tally);

// "Backup finished 15.12.2026 21:03:15: 3 files copied (12 bytes)", with the errors when there
// were any; the moment as DateTimeToStr gives it in `locale`.
QString OutcomeText(const RunOutcome& outcome, const Locale& locale);

// The status line after a run that `outcome` tells of was stopped: "Backup stopped: 3 files
// copied", with the errors when there were any (", 2 errors"); the status bar tells the bytes.
QString StoppedCaption(const RunOutcome& outcome);

// "about 1 h 05 min", "about 3 min 05 s", "about 12 s": the time left, rounded to its two
// largest units.
QString TimeLeftText(int64_t seconds);

}  // namespace korvisto::gui
