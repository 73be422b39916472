// The Host of the command-line program.
//
// Status texts become one line on standard error that is rewritten in place, and only when
// standard error is a terminal; during a run the line carries a bar and what the run did so far:
// the bytes copied and the rate, the files deleted, or the differences found. The timer ticks when
// messages are processed. The drive question is asked on the terminal, or answered by --yes;
// without a terminal it is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/host.h"
#include "core/run_event.h"

namespace korvisto {
class Engine;
}

namespace korvisto::cli {

enum class DriveAnswer {
  kAsk,  // ask on the terminal; refuse without one
  kYes,  // --yes: go on
};

// The front of the status line during a run: a bar of `index` of `count` entries and what the
// run of kind `run` did so far (bytes copied and the rate over `seconds`, files deleted, or
// differences found); "" for an empty catalogue.
std::string ProgressMeasure(RunKind run, const RunTally& tally, int32_t index, int32_t count,
                            double seconds);

class CliHost : public Host {
 public:
  explicit CliHost(DriveAnswer drive_answer = DriveAnswer::kAsk);
  ~CliHost() override;

  // The engine whose run the status line measures (optional).
  void Watch(const Engine* engine) { engine_ = engine; }
  // To be called with each event of the watched engine: notes which run the status line
  // measures.
  void Hear(const RunEvent& event);

  void SetCaption(const std::string& text) override;
  void ProcessMessages() override;
  bool ConfirmMissingDrive(const std::string& folder) override;
  void ShowError(const std::string& text) override;
  // How many errors ShowError reported so far.
  int errors_shown() const { return errors_shown_; }
  void StartTimer(int interval_ms, std::function<void()> tick) override;
  void StopTimer() override;
  void SetBusy(bool) override {}
  void CloseMainWindow() override {}

  // Clears the status line so that what follows starts on a line of its own.
  void FinishStatusLine();

 private:
  using Clock = std::chrono::steady_clock;

  DriveAnswer drive_answer_;
  bool terminal_;
  bool line_open_ = false;
  const Engine* engine_ = nullptr;
  RunKind run_ = RunKind::kBackup;
  int errors_shown_ = 0;
  Clock::time_point started_ = Clock::now();
  std::function<void()> tick_;
  Clock::duration interval_{};
  Clock::time_point next_tick_{};
};

}  // namespace korvisto::cli
