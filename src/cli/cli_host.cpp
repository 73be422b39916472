#include "cli/cli_host.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/engine.h"

namespace korvisto::cli {
namespace {

std::string HumanBytes(double bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

}  // namespace

CliHost::CliHost(DriveAnswer drive_answer)
    : drive_answer_(drive_answer), terminal_(isatty(STDERR_FILENO) == 1) {}

CliHost::~CliHost() { FinishStatusLine(); }

void CliHost::Hear(const RunEvent& event) {
  if (event.kind == RunEventKind::kRunStarted) run_ = event.run;
}

std::string ProgressMeasure(RunKind run, const RunTally& tally, int32_t index, int32_t count,
                            double seconds) {
  if (count <= 0) return {};
  const int width = 24;
  const int done = static_cast<int>(int64_t{width} * index / count);
  const std::string bar = "[" + std::string(static_cast<size_t>(done), '#') +
                          std::string(static_cast<size_t>(width - done), '.') + "] ";
  switch (run) {
    case RunKind::kBackup:
    case RunKind::kRestore: {
      const double bytes = static_cast<double>(tally.bytes_copied);
      return bar + HumanBytes(bytes) + " copied, " + HumanBytes(seconds > 0 ? bytes / seconds : 0) +
             "/s  ";
    }
    case RunKind::kCompare:
      return bar + std::to_string(tally.differences) + " differences  ";
    case RunKind::kClean:
      return bar + std::to_string(tally.deleted) + " deleted  ";
  }
  return bar;
}

void CliHost::SetCaption(const std::string& text) {
  if (!terminal_) return;
  std::string measure;
  if (tick_ && engine_ != nullptr) {
    measure = ProgressMeasure(run_, engine_->Tally, engine_->FileIndex, engine_->FileCount,
                              std::chrono::duration<double>(Clock::now() - started_).count());
  }
  std::fprintf(stderr, "\r\033[K%s%s", measure.c_str(), text.c_str());
  std::fflush(stderr);
  line_open_ = true;
}

void CliHost::FinishStatusLine() {
  if (!line_open_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  line_open_ = false;
}

void CliHost::ProcessMessages() {
  std::fflush(stdout);
  if (tick_ && Clock::now() >= next_tick_) {
    next_tick_ = Clock::now() + interval_;
    auto tick = tick_;  // the handler may stop the timer
    tick();
  }
}

bool CliHost::ConfirmMissingDrive(const std::string& folder) {
  if (drive_answer_ == DriveAnswer::kYes) return true;
  const std::string first_line = "Drive " + folder + " is not connected.";
  if (!terminal_ || isatty(STDIN_FILENO) != 1) {
    std::fprintf(stderr, "%s\n", first_line.c_str());
    return false;
  }
  FinishStatusLine();
  std::fprintf(stderr, "%s\nConnect and Press Ok to Continue or Abort to Stop\n[O]k or [A]bort? ",
               first_line.c_str());
  std::fflush(stderr);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer.empty() || answer[0] == 'o' || answer[0] == 'O';
}

void CliHost::ShowError(const std::string& text) {
  ++errors_shown_;
  FinishStatusLine();
  std::fprintf(stderr, "korvisto-cli: %s\n", text.c_str());
}

void CliHost::StartTimer(int interval_ms, std::function<void()> tick) {
  tick_ = std::move(tick);
  interval_ = std::chrono::milliseconds(interval_ms);
  started_ = Clock::now();
  next_tick_ = started_ + interval_;
}

void CliHost::StopTimer() { tick_ = nullptr; }

}  // namespace korvisto::cli
