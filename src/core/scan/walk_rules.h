// What one step of a folder walk hands on (SearchRec) and the rules a walk follows (WalkRules):
// shared by the walk itself (folder_walk.h), the thread that walks ahead (walk_ahead.h) and the
// scans that take its steps (dir_scan.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "core/base/stored_names.h"
#include "core/platform/file_system.h"
#include "core/scan/copy_lookup.h"
#include "core/scan/run_event.h"
#include "core/scan/scan_facts.h"

namespace korvisto {

// One file as a walk reports it.
struct SearchRec {
  std::string Name;      // the file name alone
  int64_t Size = 0;      // length in bytes
  timespec TimeStamp{};  // last-write time
  // kLink: a symbolic link kept as one (WalkRules::links), looked at itself (Size its text's
  // length); else kFile.
  EntryKind Kind = EntryKind::kFile;
  // With WalkRules::copies: the file as the walk looked at it, and the entry at its copy's place.
  std::optional<ScanFacts> Facts = std::nullopt;
};

// How a walk treats links, and whom it tells what it passed over or could not read.
struct WalkRules {
  // kFollow (the source folders of a backup): links to files and folders are followed, each
  // real folder (device and inode) is walked at most once, a real folder inside the walked
  // folder always at its own path (FolderWalk), and dangling links are passed over. Run as
  // root, a link that its owner could not have used to reach what it leads to is not followed
  // (ReadFolder) and is reported as kLinkNotFollowed.
  // kNoFollow (scans of the backup): links are never followed; each whose name matches the mask
  // is handed on as an entry of its own (SearchRec::Kind kLink), looked at itself.
  Links links = Links::kFollow;
  // With kFollow (a backup onto a target that holds symbolic links): a link whose name matches
  // the mask and that leads nowhere, or whose text leads to a place inside the walked folder at
  // which the walk finds what the link leads to (FolderWalk), is handed on as an entry of its own
  // (SearchRec::Kind kLink, looked at itself) instead of being followed.
  bool keep_links = false;
  // A folder that is never entered, by whatever path the walk meets it (links followed): the
  // backup's target folder when it lies inside a source folder. Reported once as
  // kTargetPassedOver. "" for none.
  std::string passed_over;
  // Hears kFolderNotFound when `folder` itself does not exist, kFolderUnreadable (with the
  // reason) for any folder that cannot be listed or whose entries cannot be looked at,
  // kLinkNotFollowed, kLinkToOwnFolder, kTargetPassedOver and kNameNotStored.
  // A folder that is not the one its parent's listing found (swapped meanwhile) is
  // kFolderUnreadable with kChangedWhileScanned. A folder below `folder` that vanishes before it is
  // listed is passed over silently. May be empty.
  std::function<void(const RunEvent& event)> report;
  // Set for a target that does not tell case apart (NameRules::case_insensitive): in each folder,
  // of the files and folders whose names fold to one, the first by byte order is walked and each
  // other one is left out and reported as kNameNotStored (LeaveOutCasePairs). Off, it costs
  // nothing.
  bool one_name_per_case = false;
  // When set, the copy of each file found is looked at once the file's folder is listed, before
  // its files are handed on (SearchRec::Facts). Used by the caller's thread alone, but for
  // CopyLookup::LookAhead, which the thread that walks ahead calls (walk_ahead.h).
  CopyLookup* copies = nullptr;
  // When set (a scan of the backup), the walked folder lies below stored->base(), whose names
  // are stored so (stored_names.h): the walk opens each folder at its stored path and hands on
  // and reports every entry by its source name (SourceName). An entry whose name the backup
  // stores for no source name (IsStoredName) is passed over with a kUnreadableName report.
  const StoredTree* stored = nullptr;
};

}  // namespace korvisto
