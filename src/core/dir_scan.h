// The recursive folder walk of every scan, and the pause that keeps the front end responsive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/copy_lookup.h"
#include "core/date_time.h"
#include "core/host.h"
#include "core/platform/file_system.h"
#include "core/run_event.h"
#include "core/scan_facts.h"

namespace korvisto {

// One file as a walk reports it.
struct SearchRec {
  std::string Name;         // the file name alone
  int64_t Size = 0;         // length in bytes
  TDateTime TimeStamp = 0;  // last-write time, local
  // With WalkRules::copies: the file as the walk looked at it, and the entry at its copy's place.
  std::optional<ScanFacts> Facts = std::nullopt;
};

// Called with the folder being walked (ending in "/") and one file in it; returns whether the
// walk goes on.
using EntryCallback = std::function<bool(const std::string& path, const SearchRec& rec)>;

// Waits at least `milliseconds`, running host.ProcessMessages() and sleeping 1 ms in turns; at
// least one pass runs. Below 1 it returns at once without running the message loop.
void DelayWithMessages(int32_t milliseconds, Host& host);

// How a walk treats links, and whom it tells what it passed over or could not read.
struct WalkRules {
  // kFollow (the source folders of a backup): links to files and folders are followed, each
  // real folder (device and inode) is walked at most once, a real folder inside the walked
  // folder always at its own path (FolderWalk), and dangling links are passed over.
  // kNoFollow (scans of the backup): links are never followed; each is reported as
  // kLinkPassedOver.
  Links links = Links::kFollow;
  // A folder that is never entered, by whatever path the walk meets it (links followed): the
  // backup's target folder when it lies inside a source folder. Reported once as
  // kTargetPassedOver. "" for none.
  std::string passed_over;
  // Hears kFolderNotFound when `folder` itself does not exist, kFolderUnreadable (with the
  // reason) for any folder that cannot be listed or whose entries cannot be looked at,
  // kLinkPassedOver, kLinkToOwnFolder and kTargetPassedOver. A
  // folder below `folder` that vanishes before it is listed is passed over silently. May be
  // empty.
  std::function<void(const RunEvent& event)> report;
  // When set, the copy of each file found is looked at once the file's folder is listed, before
  // its files are handed on (SearchRec::Facts). Used by the caller's thread alone.
  CopyLookup* copies = nullptr;
};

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
