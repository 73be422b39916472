// The recursive folder walk of every scan, and the pause that keeps the front end responsive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/date_time.h"
#include "core/host.h"

namespace korvisto {

// One file as a walk reports it.
struct SearchRec {
  std::string Name;         // the file name alone
  int64_t Size = 0;         // length in bytes
  TDateTime TimeStamp = 0;  // last-write time, local
};

// Called with the folder being walked (ending in "/") and one file in it; returns whether the
// walk goes on.
using EntryCallback = std::function<bool(const std::string& path, const SearchRec& rec)>;

// Waits at least `milliseconds`, running host.ProcessMessages() and sleeping 1 ms in turns; at
// least one pass runs. Below 1 it returns at once without running the message loop.
void DelayWithMessages(int32_t milliseconds, Host& host);

// Walks `folder` and every folder below it, depth first. In each folder: DelayWithMessages of
// `pause_ms` on entering it, then `entry` for each of its files whose name matches `mask`
// (wildcard.h), in listing order, then each subfolder in listing order, whatever its name.
// Links to folders are followed, but a folder already on the current descent path is not
// entered again; a missing or unreadable folder contributes nothing. Stops as soon as `entry`
// returns false. An empty `folder` walks nothing. The walk keeps its own stack, so depth is not
// bounded by the call stack.
void ScanTree(const std::string& folder, const std::string& mask, int32_t pause_ms, Host& host,
              const EntryCallback& entry);

}  // namespace korvisto
