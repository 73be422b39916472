/*
 * Keeps the log as one sequence of bytes split at spilled_: what lies below is read back from the
 * scratch file, the rest from pending_. Add appends a line and lets Spill move that boundary up;
 * reads go through Text, which joins both sides, at offsets worked out from marks_ and the line
 * lengths.
 */
#include "core/runs/run_log.h"

#include <algorithm>
#include <memory>

namespace korvisto {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

RunLog::RunLog(LogKeeping keeping) {
  if (keeping == LogKeeping::kScratchFile) scratch_ = OpenScratchFile();
  spilling_ = scratch_.get() >= 0;
}

void RunLog::Add(std::string_view line) {
  // Taken before the append, so that the mark is where this line begins.
  if (lengths_.size() % kLinesPerMark == 0) marks_.push_back(spilled_ + pending_.size());
  pending_.append(line).append(kLineBreak);
  const size_t length = line.size() + kLineBreak.size();
  // A line of 65533 bytes comes to 65535 with its CR LF, which is kLong itself, so it too needs
  // its entry here.
  if (length >= kLong) long_lengths_.emplace_back(lengths_.size(), length);
  lengths_.push_back(static_cast<uint16_t>(std::min<size_t>(length, kLong)));
  if (spilling_ && pending_.size() >= kPieceSize) Spill();
}

void RunLog::Spill() {
  if (!WriteAll(scratch_.get(), pending_).ok()) {
    // What the file holds beyond spilled_ is never read: the text goes on in memory.
    spilling_ = false;
    return;
  }
  spilled_ += pending_.size();
  pending_.clear();
}

Result<std::string> RunLog::Text(uint64_t begin, uint64_t end) const {
  std::string text(end - begin, '\0');
  // With spilled_ at 100, bytes 90 to 120 take 10 from the file and 20 from the start of pending_.
  const uint64_t from_file = std::min(end, spilled_) - std::min(begin, spilled_);
  if (from_file > 0) {
    if (const Status read = ReadAllAt(scratch_.get(), begin, text.data(), from_file); !read.ok()) {
      Failure failure = read.failure();
      failure.path = "the run log's scratch file";
      return failure;
    }
  }
  const uint64_t in_memory = std::max(begin, spilled_) - spilled_;
  pending_.copy(text.data() + from_file, text.size() - from_file, in_memory);
  return text;
}

uint64_t RunLog::Length(size_t index) const {
  if (lengths_[index] != kLong) return lengths_[index];
  // Add appends the indexes in rising order, one for each kLong, so the search finds this very
  // line.
  return std::ranges::lower_bound(long_lengths_, index, {}, &std::pair<size_t, uint64_t>::first)
      ->second;
}

Result<std::string> RunLog::LineAt(size_t index, uint64_t begin) const {
  Result<std::string> line = Text(begin, begin + Length(index));
  if (line) line->resize(line->size() - kLineBreak.size());
  return line;
}

Result<std::string> RunLog::Line(int index) const {
  const size_t i = static_cast<size_t>(index);
  uint64_t begin = marks_[i / kLinesPerMark];
  for (size_t before = i / kLinesPerMark * kLinesPerMark; before < i; ++before) {
    begin += Length(before);
  }
  return LineAt(i, begin);
}

Result<std::vector<std::string>> RunLog::Lines() const {
  std::vector<std::string> all;
  all.reserve(lengths_.size());
  uint64_t begin = 0;
  for (size_t i = 0; i < lengths_.size(); begin += Length(i++)) {
    Result<std::string> line = LineAt(i, begin);
    if (!line) return line.failure();
    all.push_back(*std::move(line));
  }
  return all;
}

Status RunLog::WriteText(const ContentSink& write) const {
  const uint64_t end = spilled_ + pending_.size();
  // Pieces are cut by bytes, so a line may span two; those before a failed read are already handed
  // over.
  for (uint64_t begin = 0; begin < end; begin += kPieceSize) {
    const Result<std::string> piece = Text(begin, std::min(begin + kPieceSize, end));
    if (!piece) return piece.status();
    write(*piece);
  }
  return Status::Ok();
}

}  // namespace korvisto
