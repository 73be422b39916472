/*
 * Draws, erases and redraws one terminal line from two threads. The caller's thread stores a
 * caption or a run's progress under mutex_, and StartRun launches a thread whose Tick redraws from
 * that state every 200 ms. drawn_ records whether text stands on the terminal, so that Print knows
 * when to lift the line out of the way and Erase when to do nothing. Clear ends the run and joins
 * the thread; a later StartRun makes a new one.
 */
#include "cli/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "core/base/text_encoding.h"

namespace korvisto::cli {
namespace {

// Five times a second: the line is to move at least four times a second.
constexpr std::chrono::milliseconds kRedrawInterval{200};

// The narrowest line that shows the bar beside the counts and a file's name.
constexpr size_t kColumnsForTheBar = 72;

// Divides by 1024 until the value is below 1024 or the last unit is reached: 1023 gives "1023 B",
// 1536 gives "1.5 KiB", and 2048 TiB stays "2048.0 TiB".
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

// In UTF-8 the bytes after the first one of a character have the top bits 10.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts lead bytes only: "é" has two bytes and counts once.
size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += IsContinuation(c) ? 0 : 1;
  return count;
}

// The byte offset after the first `points` code points of `text`.
size_t PrefixBytes(std::string_view text, size_t points) {
  // Stops at the lead byte that follows the wanted code points, so the last one keeps all its
  // bytes: for "aéb" and 2 points the result is 3. With too few code points it is the size of the
  // text.
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at) {
    if (!IsContinuation(text[at]) && seen++ == points) break;
  }
  return at;
}

// Asked anew for each drawing, so a resized terminal is followed. The result is at least 1, which
// lets Draw subtract one column from the unsigned value.
size_t TerminalColumns(FILE* terminal) {
  winsize size{};
  if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string ProgressMeasure(RunKind run, const RunTally& tally, int32_t index, int32_t count,
                            double seconds, ProgressBar bar) {
  if (count <= 0) return {};
  const int width = 20;
  // Multiplied in 64 bits, since width * index could overflow an int32_t. 3 of 8 gives 20 * 3 / 8
  // = 7 marks and 13 dots. `index` must lie between 0 and `count`, or a repeat count would be
  // negative before its cast to size_t.
  const int done = static_cast<int>(int64_t{width} * index / count);
  const std::string front =
      (bar == ProgressBar::kShown ? "[" + std::string(static_cast<size_t>(done), '#') +
                                        std::string(static_cast<size_t>(width - done), '.') + "] "
                                  : std::string()) +
      std::to_string(index) + "/" + std::to_string(count) + " files, ";
  switch (run) {
    case RunKind::kBackup:
    case RunKind::kRestore: {
      const double bytes = static_cast<double>(tally.bytes_copied);
      // No time may have passed at the first drawing; the rate is then 0 instead of a division by
      // zero.
      return front + HumanBytes(bytes) + " copied, " +
             HumanBytes(seconds > 0 ? bytes / seconds : 0) + "/s  ";
    }
    case RunKind::kCompare:
      return front + std::to_string(tally.differences) + " differences  ";
    case RunKind::kClean:
      return front + std::to_string(tally.deleted) + " deleted  ";
  }
  return front;
}

std::string FitToWidth(std::string_view text, size_t columns) {
  const size_t points = CodePoints(text);
  if (points <= columns) return std::string(text);
  const std::string_view dots = "...";
  if (columns <= dots.size()) return std::string(dots.substr(0, columns));
  // For 10 columns 7 characters are kept, 3 from the start and 4 from the end; an odd one goes to
  // the end, where names differ more often.
  const size_t keep = columns - dots.size();
  const size_t head = keep / 2;
  const size_t tail = keep - head;
  return std::string(text.substr(0, PrefixBytes(text, head))) + std::string(dots) +
         std::string(text.substr(PrefixBytes(text, points - tail)));
}

// For "/home/user/docs/report.txt" in 20 columns the name takes 10, and the folder part is cut to
// the other 10: "/ho...ocs/report.txt".
std::string FitPath(std::string_view path, size_t columns) {
  const size_t slash = path.rfind('/');
  if (CodePoints(path) <= columns || slash == std::string_view::npos) {
    return FitToWidth(path, columns);
  }
  const std::string_view name = path.substr(slash + 1);
  const size_t name_columns = CodePoints(name);
  // The folder part needs room for at least "..." and its last delimiter.
  if (name_columns + 4 > columns) return FitToWidth(name, columns);
  return FitToWidth(path.substr(0, slash + 1), columns - name_columns) + std::string(name);
}

StatusLine::StatusLine(FILE* terminal)
    : terminal_(terminal), stdout_on_screen_(isatty(STDOUT_FILENO) == 1) {}

// Ends the redrawing thread while the mutex and the state it uses still exist.
StatusLine::~StatusLine() { Clear(); }

// During a run the caption is stored, but Draw shows the progress in its place.
void StatusLine::Show(std::string caption) {
  if (terminal_ == nullptr) return;
  std::lock_guard lock(mutex_);
  caption_ = std::move(caption);
  Draw();
}

void StatusLine::StartRun(const RunProgress& progress) {
  if (terminal_ == nullptr) return;
  std::lock_guard lock(mutex_);
  progress_ = progress;
  run_on_ = true;
  run_started_ = Clock::now();
  Draw();
  // A second StartRun without a Clear between them keeps the thread that is running. A new thread
  // first waits for the lock held here.
  if (!ticker_.joinable()) {
    ticker_ = std::jthread([this](std::stop_token stop) { Tick(std::move(stop)); });
  }
}

// Draws nothing: the next tick shows the new state, so frequent calls cost the run no terminal
// output.
void StatusLine::Update(const RunProgress& progress) {
  if (terminal_ == nullptr) return;
  std::lock_guard lock(mutex_);
  progress_ = progress;
}

void StatusLine::Clear() {
  // Declared outside the locked block, so its destructor, which requests the stop and joins, runs
  // after the mutex is released.
  std::jthread ticker;
  {
    std::lock_guard lock(mutex_);
    run_on_ = false;
    caption_.clear();
    Erase();
    ticker = std::move(ticker_);
  }
  // Stopped and joined here, without the lock that its last round may wait for.
}

void StatusLine::Print(FILE* stream, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Output to a file or a pipe leaves the line alone.
  const bool on_screen = stream == terminal_ || (stream == stdout && stdout_on_screen_);
  if (!drawn_ || !on_screen) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // The text must end with a line end, or the drawing that follows would wipe it out again. It is
  // flushed before Draw because it may go through another stream than the line.
  Erase();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  Draw();
}

void StatusLine::Draw() {
  std::string text = caption_;
  const size_t columns = TerminalColumns(terminal_) - 1;  // the last column would wrap
  if (run_on_) {
    const double seconds = std::chrono::duration<double>(Clock::now() - run_started_).count();
    // On a narrow terminal the counts and the file's name matter more than the bar.
    const ProgressBar bar =
        columns >= kColumnsForTheBar ? ProgressBar::kShown : ProgressBar::kLeftOut;
    text = ProgressMeasure(progress_.run, progress_.tally, progress_.index, progress_.count,
                           seconds, bar);
    // A file name squeezed below a few characters says nothing.
    if (text.size() + 10 < columns) {
      // The name is raw bytes, while FitPath needs valid UTF-8, so it is escaped first.
      text += FitPath(EscapeName(progress_.file), columns - text.size());
    }
  }
  // An empty text still goes on when a line is drawn, because the sequence below then removes it.
  if (text.empty() && !drawn_) return;
  // Back to the first column and erase to the end of the line, so that no rest of a longer text
  // stays behind.
  const std::string line = "\r\033[K" + FitToWidth(text, columns);
  std::fwrite(line.data(), 1, line.size(), terminal_);
  std::fflush(terminal_);
  drawn_ = !text.empty();
}

void StatusLine::Erase() {
  if (!drawn_) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  drawn_ = false;
}

void StatusLine::Tick(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // The predicate is always false, so wait_for returns false after the interval and also after a
  // stop request; the test inside tells the two apart and is the only way out. The wait releases
  // the mutex, which is held again while drawing.
  while (!wake_.wait_for(lock, stop, kRedrawInterval, [] { return false; })) {
    if (stop.stop_requested()) return;
    if (run_on_) Draw();
  }
}

}  // namespace korvisto::cli
