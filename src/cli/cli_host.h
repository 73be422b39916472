// The Host of the command-line program.
//
// Status texts become the status line on standard error (status_line.h), shown only when
// standard error is a terminal and -q was not given; during a run the line shows the run's
// progress instead. Everything the command prints goes through Print, so that it stands above
// the line. The timer ticks when messages are processed. The question for a drive that is not
// mounted is asked on the terminal, where Enter answers Abort; with --yes or without a terminal
// the command stops, saying that the drive is not mounted. A new folder is created with --yes
// and refused without it, naming the option.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli_journal.h"
#include "cli/status_line.h"
#include "core/scan/host.h"
#include "core/scan/run_event.h"

namespace korvisto {
class Engine;
}

namespace korvisto::cli {

enum class DriveAnswer {
  kAsk,  // ask on the terminal; refuse without one
  kYes,  // --yes: create a folder that is new (never go on without a drive)
};

enum class StatusDisplay {
  kOnTerminal,  // the status line, when standard error is a terminal
  kNone,        // -q
};

class CliHost : public Host {
 public:
  explicit CliHost(DriveAnswer drive_answer = DriveAnswer::kAsk,
                   StatusDisplay display = StatusDisplay::kOnTerminal);

  // The engine whose runs the status line follows (optional).
  void Watch(const Engine* engine) { engine_ = engine; }
  // To be called with each event of the watched engine, before its line is printed: a run's
  // start and end switch the status line's progress on and off.
  void Hear(const RunEvent& event);

  // Writes `text` (whole lines) to `stream` above the status line, marked with `severity` for
  // the journal (Marked).
  void Print(FILE* stream, Severity severity, const std::string& text) {
    status_.Print(stream, Marked(stream, severity, text));
  }

  void SetCaption(const Caption& caption) override;
  void ProcessMessages() override;
  bool ConfirmMissingDrive(const std::string& folder) override;
  bool ConfirmNewFolder(const std::string& folder, HeldFolder which) override;
  void ShowError(const std::string& text) override;
  // How many errors ShowError reported so far.
  int errors_shown() const { return errors_shown_; }
  // The last error shown, or the refusal of a missing folder; "" when there was none.
  const std::string& refusal() const { return refusal_; }
  void StartTimer(int interval_ms, std::function<void()> tick) override;
  void StopTimer() override;
  void SetBusy(bool) override {}
  void CloseMainWindow() override {}

  // Clears the status line, also a run's, so that what follows starts on a line of its own.
  void FinishStatusLine() { status_.Clear(); }

 private:
  using Clock = std::chrono::steady_clock;

  RunProgress Progress(RunKind run) const;
  // A line typed on standard input; false at its end or once the run is stopped (Ctrl+C).
  bool ReadAnswer(std::string& answer) const;

  DriveAnswer drive_answer_;
  bool terminal_;
  StatusLine status_;
  const Engine* engine_ = nullptr;
  RunKind run_ = RunKind::kBackup;
  bool run_on_ = false;
  int errors_shown_ = 0;
  std::string refusal_;
  std::function<void()> tick_;
  Clock::duration interval_{};
  Clock::time_point next_tick_{};
};

}  // namespace korvisto::cli
