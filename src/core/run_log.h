// The run log: every line that scans and runs report (formatted from their events, see
// run_event.h), from program start to program end; the message file is written from it when the
// program ends.
#pragma once

#include <string>
#include <vector>

namespace korvisto {

class RunLog {
 public:
  // Appends one finished line; lines are never changed or removed.
  void Add(std::string line);

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int index) const { return lines_[static_cast<size_t>(index)]; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace korvisto
