// The Host of the command-line program.
//
// Status texts become one line on standard error that is rewritten in place, and only when
// standard error is a terminal; during a copy run the line carries a bar, the bytes copied and
// the rate. The timer ticks when messages are processed. The drive question is asked on the
// terminal, or answered by --yes; without a terminal it is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/host.h"

namespace korvisto {
class Engine;
}

namespace korvisto::cli {

enum class DriveAnswer {
  kAsk,  // ask on the terminal; refuse without one
  kYes,  // --yes: go on
};

class CliHost : public Host {
 public:
  explicit CliHost(DriveAnswer drive_answer = DriveAnswer::kAsk);
  ~CliHost() override;

  // The engine whose copy run the status line measures (optional).
  void Watch(const Engine* engine) { engine_ = engine; }
  // To be called after each line the run log gets: counts the bytes of each successful copy.
  void NoteLogLine();

  void SetCaption(const std::string& text) override;
  void ProcessMessages() override;
  bool ConfirmMissingDrive(const std::string& folder) override;
  void ShowError(const std::string& text) override;
  void StartTimer(int interval_ms, std::function<void()> tick) override;
  void StopTimer() override;
  void SetBusy(bool) override {}
  void CloseMainWindow() override {}

  // Clears the status line so that what follows starts on a line of its own.
  void FinishStatusLine();

 private:
  using Clock = std::chrono::steady_clock;

  std::string Measure() const;

  DriveAnswer drive_answer_;
  bool terminal_;
  bool line_open_ = false;
  const Engine* engine_ = nullptr;
  int32_t counted_results_ = 0;
  int64_t bytes_copied_ = 0;
  Clock::time_point started_ = Clock::now();
  std::function<void()> tick_;
  Clock::duration interval_{};
  Clock::time_point next_tick_{};
};

}  // namespace korvisto::cli
