// The status line of korvisto-cli: one line at the foot of the terminal that says what a command
// is doing. Lines that the command prints are written above it, and it is drawn again at once,
// so it stays on screen; it is cleared when a run ends or the command is done.
//
// While a run is on, the line shows the run's progress (ProgressLayout) in the terminal's width,
// less the columns kept free for a "^C" that the terminal echoes after it (so that the echo
// never wraps onto a row of its own and the line can be cleared whole), and is drawn again four
// times a second by a thread of its own, so that the rate moves on also while one large file is
// copied. That thread reads only what the run's thread handed over with Update, under the
// line's lock; it never touches the engine.
//
// Every change on the terminal is one write that starts at the row's start and clears it: a
// line printed above, with the line drawn again after it, is a single write too. Ctrl+C makes
// the terminal drop the output it has not shown yet; whatever part of a write it drops, the
// next write leaves the screen clean.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "core/scan/run_event.h"

namespace korvisto::cli {

// `text` (valid UTF-8) in at most `columns` characters: a longer text keeps its start and its
// end with "..." between them. Counts code points, not display cells.
std::string FitToWidth(std::string_view text, size_t columns);

// The path `path` (valid UTF-8) in at most `columns` characters: a longer one keeps the file's
// own name and shortens its folder part (FitToWidth); a name too long for that is shortened
// itself.
std::string FitPath(std::string_view path, size_t columns);

// Where a run is, as the run's thread hands it over.
struct RunProgress {
  RunKind run = RunKind::kBackup;
  RunTally tally;
  int32_t index = 0;
  int32_t count = 0;
  std::string file;  // the file the run is at, raw bytes
};

// The status line of a run that has gone on for `seconds`, in at most `columns` characters.
// What matters most stays when the room is short, in this order: the counts ("12/24 files"),
// what the run did (the bytes copied, the differences found or the files deleted), the rate of
// a copy run, and the file at hand (FitPath, escaped); a bar of the share done leads where the
// rest leaves room for it. A part that does not fit whole is left out, so no number is ever cut;
// "" for an empty catalogue, or a width that does not hold the counts.
std::string ProgressLayout(const RunProgress& progress, double seconds, size_t columns);

class StatusLine {
 public:
  // Draws on `terminal`; nullptr shows nothing (no terminal, or -q).
  explicit StatusLine(FILE* terminal);
  ~StatusLine();
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // Shows `caption` while no run is on.
  void Show(std::string caption);
  // A run begins: the line shows its progress from now on and is drawn again four times a second.
  void StartRun(const RunProgress& progress);
  // Where the run is now.
  void Update(const RunProgress& progress);
  // Writes `text` (a whole line with its end) to `stream` above the line and flushes it.
  void Print(FILE* stream, std::string_view text);
  // Removes the line from the terminal and ends a run's progress (the run has ended, or what
  // follows must stand on a line of its own); the next Show draws it again.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  // The members below are called with mutex_ held.
  std::string Line() const;  // the line as it is to stand now, "" for none
  void Draw();
  void Emit(std::string_view bytes);  // one write on the terminal, whole
  void Tick(std::stop_token stop);

  FILE* const terminal_;
  const bool stdout_on_screen_;  // standard output writes to the same terminal
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::string caption_;
  RunProgress progress_;
  bool run_on_ = false;
  bool drawn_ = false;
  Clock::time_point run_started_{};
  std::jthread ticker_;
};

}  // namespace korvisto::cli
