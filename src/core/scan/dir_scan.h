// The recursive folder walk of every scan, and the pause that keeps the front end responsive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/scan/host.h"
#include "core/scan/walk_rules.h"

namespace korvisto {

// Called with the folder being walked (ending in "/") and one file in it; returns whether the
// walk goes on.
using EntryCallback = std::function<bool(const std::string& path, const SearchRec& rec)>;

// Waits at least `milliseconds`, running host.ProcessMessages() and sleeping 1 ms in turns; at
// least one pass runs. Below 1 it returns at once without running the message loop.
void DelayWithMessages(int32_t milliseconds, Host& host);

// Walks `folder` and every folder below it, depth first. In each folder: `entry` for each of its
// files whose name matches `mask` (wildcard.h), in listing order, then each subfolder in listing
// order, whatever its name, as `rules` say. A folder that cannot be read contributes nothing.
// Stops as soon as `entry` returns false. An empty `folder` walks nothing. The walk keeps its own
// stack, so depth is not bounded by the call stack, and opens each folder relative to its parent
// (folder_walk.h). The folders are listed on a second thread ahead of this one (WalkAhead), which
// sleeps `pause_ms` before listing each folder when that is 1 or more, while this one looks at
// the copies of the folders already listed, so that the two share the lookups; `entry` and
// rules.report are called on this thread alone, in the walk's order. While this thread waits
// for the walk, it lets `host` process messages every WalkAhead::kWaitingInterval.
void ScanTree(const std::string& folder, const std::string& mask, int32_t pause_ms, Host& host,
              const EntryCallback& entry, const WalkRules& rules = {});

}  // namespace korvisto
