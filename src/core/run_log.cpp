#include "core/run_log.h"

namespace korvisto {

void RunLog::Add(std::string line) {
  lines_.push_back(std::move(line));
  if (listener_) listener_(lines_.back());
}

}  // namespace korvisto
