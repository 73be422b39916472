/*
 * Connects a run to the terminal: events, captions and timer ticks come in, and a status line,
 * error lines and answers to questions go out. Hear notes when a run begins and ends, and Progress
 * takes a snapshot of the watched engine for each update in between. ProcessMessages has to be
 * called regularly, since timer ticks come from it alone. The two Confirm methods return whether
 * to go on, and a refusal leaves its reason in refusal_.
 */
#include "cli/cli_host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "core/base/path_utils.h"
#include "core/runs/engine.h"

namespace korvisto::cli {

namespace {

// A terminal that cannot move its cursor back (TERM=dumb, as editors' shells set it) gets the
// plain lines only.
bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

}  // namespace

bool CliHost::ReadAnswer(std::string& answer) const {
  // Signals restart reads: the wait looks at the run's stop between short polls instead.
  constexpr int kPollMs = 100;
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  // The stop flag is read again after each wait, so a stop is noticed within about 100 ms; without
  // an engine only input or a failing poll ends the loop. End of input also makes poll return
  // above 0, and getline then yields false.
  while (engine_ == nullptr || !engine_->AbortRun) {
    const int ready = poll(&input, 1, kPollMs);
    if (ready > 0) return static_cast<bool>(std::getline(std::cin, answer));
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// terminal_ is declared before status_, so it is already set when the stream is chosen. A dumb
// terminal gets no status line but can still be asked questions.
CliHost::CliHost(DriveAnswer drive_answer, StatusDisplay display)
    : drive_answer_(drive_answer),
      terminal_(isatty(STDERR_FILENO) == 1),
      status_(terminal_ && display == StatusDisplay::kOnTerminal && !DumbTerminal() ? stderr
                                                                                    : nullptr) {}

RunProgress CliHost::Progress(RunKind run) const {
  RunProgress progress;
  progress.run = run;
  progress.tally = engine_->Tally;
  progress.index = engine_->ShownIndex();
  progress.count = engine_->FileCount;
  // Outside 0 to count - 1 there is no list entry, so file keeps its default.
  if (progress.index >= 0 && progress.index < progress.count) {
    progress.file = engine_->FileList[static_cast<size_t>(progress.index)].FileName;
  }
  return progress;
}

void CliHost::Hear(const RunEvent& event) {
  if (engine_ == nullptr) return;
  switch (event.kind) {
    case RunEventKind::kRunStarted:
      run_ = event.run;
      run_on_ = true;
      status_.StartRun(Progress(run_));
      break;
    case RunEventKind::kRunFinished:
    case RunEventKind::kRunStopped:
      run_on_ = false;
      status_.Clear();
      break;
    default:
      if (run_on_) status_.Update(Progress(run_));
  }
}

void CliHost::SetCaption(const Caption& caption) { status_.Show(CaptionText(caption)); }

void CliHost::ProcessMessages() {
  std::fflush(stdout);
  if (run_on_ && engine_ != nullptr) status_.Update(Progress(run_));
  if (tick_ && Clock::now() >= next_tick_) {
    // Counted from now, so missed ticks are not made up: with 250 ms, a call 600 ms after the
    // start ticks once, and the next tick is due at 850.
    next_tick_ = Clock::now() + interval_;
    auto tick = tick_;  // the handler may stop the timer
    tick();
  }
}

bool CliHost::ConfirmMissingDrive(const std::string& folder) {
  status_.Clear();
  // --yes goes on where a folder is merely new, never onto the disk beneath a mount point.
  if (drive_answer_ == DriveAnswer::kYes || !terminal_ || isatty(STDIN_FILENO) != 1) {
    ShowError(DriveNotMountedText(folder));
    return false;
  }
  // Enter answers Abort: a backup onto the wrong disk is worse than a backup later.
  std::fprintf(stderr, "%s\n%s\n[o]k or [A]bort? ", MissingDriveLine(folder).c_str(),
               kMissingDriveChoice);
  std::fflush(stderr);
  std::string answer;
  const bool read = ReadAnswer(answer);
  answer = Trim(answer);
  if (read &&
      (answer == "o" || answer == "O" || answer == "ok" || answer == "Ok" || answer == "OK")) {
    return true;
  }
  // Without an answer the cursor still stands behind the prompt, so a line break goes first. The
  // reason is only stored: errors_shown_ does not count this refusal.
  std::fprintf(stderr, "%saborted\n", read ? "" : "\n");
  refusal_ = DriveNotMountedText(folder);
  return false;
}

bool CliHost::ConfirmNewFolder(const std::string& folder, HeldFolder which) {
  if (drive_answer_ == DriveAnswer::kYes) return true;
  const std::string question = NewFolderQuestion(folder, which);
  // If " Create it?" is not found, substr keeps the whole question.
  refusal_ =
      question.substr(0, question.find(" Create it?")) + " Run again with --yes to create it.";
  Print(stderr, Severity::kError, "korvisto-cli: " + refusal_ + "\n");
  return false;
}

void CliHost::ShowError(const std::string& text) {
  ++errors_shown_;
  refusal_ = text;
  Print(stderr, Severity::kError, "korvisto-cli: " + text + "\n");
}

void CliHost::StartTimer(int interval_ms, std::function<void()> tick) {
  tick_ = std::move(tick);
  interval_ = std::chrono::milliseconds(interval_ms);
  next_tick_ = Clock::now() + interval_;
}

void CliHost::StopTimer() { tick_ = nullptr; }

}  // namespace korvisto::cli
