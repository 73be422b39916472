// The message file: the run log of the latest program run that scanned, kept for the next start.
#pragma once

#include <string>

#include "core/runs/engine.h"

namespace korvisto {

inline constexpr const char* kMessageFileName = "Korvisto-Meldungen.txt";

// At program end: when RunMessages holds a line and TargetBase is set (a scan ran), replaces
// `app_data_folder` + kMessageFileName with every line of the log, each followed by CR LF, in
// UTF-8 without a byte-order mark. Yields whether there was something to write.
Result<bool> WriteMessageFile(const Engine& engine, const std::string& app_data_folder);

}  // namespace korvisto
