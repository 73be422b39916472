// The run log: every line that scans and runs report, from program start to program end, and
// the message file it is written to when the program ends.
#pragma once

#include <functional>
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

  // Called with each line as it is added (the command-line program prints them).
  void SetListener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
  }

 private:
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> listener_;
};

}  // namespace korvisto
