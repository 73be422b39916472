#include "core/runs/run_log.h"

#include <algorithm>
#include <memory>

#include "core/platform/file_error.h"

namespace korvisto {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

RunLog::RunLog(LogKeeping keeping) {
  if (keeping == LogKeeping::kScratchFile) scratch_ = OpenScratchFile();
  spilling_ = scratch_.get() >= 0;
}

void RunLog::Add(std::string_view line) {
  pending_.append(line).append(kLineBreak);
  ends_.push_back(spilled_ + pending_.size());
  if (spilling_ && pending_.size() >= kPieceSize) Spill();
}

void RunLog::Spill() {
  if (WriteAll(scratch_.get(), pending_) != 0) {
    // What the file holds beyond spilled_ is never read: the text goes on in memory.
    spilling_ = false;
    return;
  }
  spilled_ += pending_.size();
  pending_.clear();
}

std::string RunLog::Text(uint64_t begin, uint64_t end) const {
  std::string text(end - begin, '\0');
  const uint64_t from_file = std::min(end, spilled_) - std::min(begin, spilled_);
  if (from_file > 0) {
    const int error = ReadAllAt(scratch_.get(), begin, text.data(), from_file);
    if (error != 0) throw FileError("run log scratch file", error);
  }
  const uint64_t in_memory = std::max(begin, spilled_) - spilled_;
  pending_.copy(text.data() + from_file, text.size() - from_file, in_memory);
  return text;
}

std::string RunLog::operator[](int index) const {
  const size_t i = static_cast<size_t>(index);
  std::string line = Text(i == 0 ? 0 : ends_[i - 1], ends_[i]);
  line.resize(line.size() - kLineBreak.size());
  return line;
}

std::vector<std::string> RunLog::lines() const {
  std::vector<std::string> all;
  all.reserve(ends_.size());
  for (int i = 0; i < Count(); ++i) all.push_back((*this)[i]);
  return all;
}

void RunLog::WriteText(const ContentSink& write) const {
  const uint64_t end = spilled_ + pending_.size();
  for (uint64_t begin = 0; begin < end; begin += kPieceSize) {
    write(Text(begin, std::min(begin + kPieceSize, end)));
  }
}

}  // namespace korvisto
