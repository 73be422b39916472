#include "cli/status_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"

namespace korvisto::cli {
namespace {

// Five times a second: the line is to move at least four times a second.
constexpr std::chrono::milliseconds kRedrawInterval{200};

// The columns of a terminal that the line leaves free: the last one, where a character would
// wrap, and two for the "^C" that the terminal echoes when Ctrl+C is pressed.
constexpr size_t kColumnsKeptFree = 3;

// Back to the row's start, and the row cleared.
constexpr std::string_view kEraseLine = "\r\033[K";

// The bar of the share done, and the least room a file's name is shown in; the bar is shown
// only where the file keeps at least kRoomBesideTheBar beside it.
constexpr int kBarWidth = 20;
constexpr size_t kLeastRoomForAName = 12;
constexpr size_t kRoomBesideTheBar = 30;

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

// "[#####...............] " for `index` of `count` entries.
std::string Bar(int32_t index, int32_t count) {
  const int done = static_cast<int>(int64_t{kBarWidth} * index / count);
  return "[" + std::string(static_cast<size_t>(done), '#') +
         std::string(static_cast<size_t>(kBarWidth - done), '.') + "] ";
}

// The parts of the line that are numbers, most important first: the counts, what the run did,
// the rate of a copy run.
std::vector<std::string> Measures(const RunProgress& progress, double seconds) {
  std::vector<std::string> parts = {std::to_string(progress.index) + "/" +
                                    std::to_string(progress.count) + " files"};
  switch (progress.run) {
    case RunKind::kBackup:
    case RunKind::kRestore: {
      const double bytes = static_cast<double>(progress.tally.bytes_copied);
      parts.push_back(HumanBytes(bytes) + " copied");
      parts.push_back(HumanBytes(seconds > 0 ? bytes / seconds : 0) + "/s");
      break;
    }
    case RunKind::kCompare:
      parts.push_back(std::to_string(progress.tally.differences) + " differences");
      break;
    case RunKind::kClean:
      parts.push_back(std::to_string(progress.tally.deleted) + " deleted");
      break;
  }
  return parts;
}

// Asked anew for each drawing, so a resized terminal is followed. The result is at least 1, which
// lets Draw subtract one column from the unsigned value.
size_t TerminalColumns(FILE* terminal) {
  winsize size{};
  if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Whether `stream` writes to the terminal that `terminal` writes to.
bool SameTerminal(FILE* stream, FILE* terminal) {
  if (terminal == nullptr) return false;
  if (stream == terminal) return true;
  struct stat ours {};
  struct stat theirs {};
  return isatty(fileno(stream)) == 1 && fstat(fileno(stream), &ours) == 0 &&
         fstat(fileno(terminal), &theirs) == 0 && ours.st_rdev == theirs.st_rdev;
}

}  // namespace

std::string ProgressLayout(const RunProgress& progress, double seconds, size_t columns) {
  if (progress.count <= 0) return {};
  std::string line;
  for (const std::string& part : Measures(progress, seconds)) {
    const std::string longer = line.empty() ? part : line + ", " + part;
    if (longer.size() > columns) break;  // the numbers are ASCII: one byte a column
    line = longer;
  }
  if (line.empty()) return {};
  const std::string file = EscapeName(progress.file);
  const std::string gap = "  ";
  const std::string bar = Bar(progress.index, progress.count);
  const size_t room = columns - line.size();
  if (room >= bar.size() + gap.size() + std::min(CodePoints(file), kRoomBesideTheBar)) {
    line = bar + line;
  }
  if (!file.empty() && columns - line.size() >= gap.size() + kLeastRoomForAName) {
    line += gap + FitPath(file, columns - line.size() - gap.size());
  }
  return line;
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

std::string FitPath(std::string_view path, size_t columns) {
  const std::string folder = ExtractFilePath(path);
  if (CodePoints(path) <= columns || folder.empty()) return FitToWidth(path, columns);
  const std::string name = ExtractFileName(path);
  const size_t name_columns = CodePoints(name);
  // The folder part needs room for at least "..." and its last delimiter.
  if (name_columns + 4 > columns) return FitToWidth(name, columns);
  return FitToWidth(folder, columns - name_columns) + name;
}

StatusLine::StatusLine(FILE* terminal)
    : terminal_(terminal), stdout_on_screen_(SameTerminal(stdout, terminal)) {}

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
  std::jthread ticker;
  {
    std::lock_guard lock(mutex_);
    run_on_ = false;
    caption_.clear();
    if (drawn_) Emit(kEraseLine);
    drawn_ = false;
    ticker = std::move(ticker_);
  }
  // Stopped and joined here, without the lock that its last round may wait for.
}

void StatusLine::Print(FILE* stream, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Output to a file, a pipe or another terminal leaves the line alone.
  const bool on_screen = stream == terminal_ || (stream == stdout && stdout_on_screen_);
  if (!drawn_ || !on_screen) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);  // what the stream holds comes first
  const std::string line = Line();
  Emit(std::string(kEraseLine) + std::string(text) + std::string(kEraseLine) + line);
  drawn_ = !line.empty();
}

std::string StatusLine::Line() const {
  const size_t terminal_columns = TerminalColumns(terminal_);
  const size_t columns =
      terminal_columns > kColumnsKeptFree ? terminal_columns - kColumnsKeptFree : 1;
  if (!run_on_) return FitToWidth(caption_, columns);
  const double seconds = std::chrono::duration<double>(Clock::now() - run_started_).count();
  return ProgressLayout(progress_, seconds, columns);
}

void StatusLine::Draw() {
  const std::string line = Line();
  if (line.empty() && !drawn_) return;
  Emit(std::string(kEraseLine) + line);
  drawn_ = !line.empty();
}

void StatusLine::Emit(std::string_view bytes) {
  // The terminal's stream, standard error, is unbuffered: one write, continued if cut short.
  std::fwrite(bytes.data(), 1, bytes.size(), terminal_);
  std::fflush(terminal_);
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
