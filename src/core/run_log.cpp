/*
 * Appends each reported line to the log, moving rather than copying it.
 */
#include "core/run_log.h"

namespace korvisto {

void RunLog::Add(std::string line) { lines_.push_back(std::move(line)); }

}  // namespace korvisto
