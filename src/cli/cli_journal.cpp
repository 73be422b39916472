/*
 * Decides whether a standard stream is the journal and puts a priority in front of each line meant
 * for it. The device and inode numbers from the environment are parsed once and compared with what
 * fstat reports, and the result is kept for the rest of the program. Marked relies on that result,
 * and Complain writes a marked text straight to standard error.
 */
#include "cli/cli_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace korvisto::cli {
namespace {

struct StreamId {
  dev_t device = 0;
  ino_t inode = 0;
};

// JOURNAL_STREAM's "DEVICE:INODE", both decimal; nullopt when it is unset or malformed.
std::optional<StreamId> JournalStream() {
  const char* value = std::getenv("JOURNAL_STREAM");
  if (value == nullptr) return std::nullopt;
  const std::string_view text = value;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  const auto [device_end, device_error] = std::from_chars(text.data(), text.data() + colon, device);
  const auto [inode_end, inode_error] =
      std::from_chars(text.data() + colon + 1, text.data() + text.size(), inode);
  // Both numbers must fill their part completely: "8:123" gives device 8 and inode 123, while "8:"
  // and "8:12x" are refused, as is a number too large for its type.
  if (device_error != std::errc() || device_end != text.data() + colon ||
      inode_error != std::errc() || inode_end != text.data() + text.size()) {
    return std::nullopt;
  }
  return StreamId{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}

bool Matches(int fd, const std::optional<StreamId>& journal) {
  struct stat status {};
  return journal && fstat(fd, &status) == 0 && status.st_dev == journal->device &&
         status.st_ino == journal->inode;
}

const char* Priority(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "<3>";
    case Severity::kWarning:
      return "<4>";
    case Severity::kInfo:
      return "<6>";
  }
  return "<6>";
}

}  // namespace

bool IsJournal(FILE* stream) {
  // The streams stay what they were at the start for the whole program.
  static const std::optional<StreamId> journal = JournalStream();
  static const bool out = Matches(fileno(stdout), journal);
  static const bool err = Matches(fileno(stderr), journal);
  return stream == stdout ? out : stream == stderr && err;
}

bool RunsUnderJournal() { return IsJournal(stdout) || IsJournal(stderr); }

std::string Marked(FILE* stream, Severity severity, std::string_view text) {
  if (!IsJournal(stream)) return std::string(text);
  std::string marked;
  for (size_t start = 0; start < text.size();) {
    // A last line without '\n' ends at the last character. For "a\nb\n" the ends are 1 and 3, so
    // two marks are added. An empty text never enters the loop, which keeps size() - 1 from
    // wrapping around.
    const size_t end = std::min(text.find('\n', start), text.size() - 1);
    marked += Priority(severity);
    marked += text.substr(start, end + 1 - start);
    start = end + 1;
  }
  return marked;
}

void Complain(Severity severity, const std::string& message) {
  // A message with line breaks gets a mark on each line, but the program's name on the first only.
  const std::string text = Marked(stderr, severity, "korvisto-cli: " + message + "\n");
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace korvisto::cli
