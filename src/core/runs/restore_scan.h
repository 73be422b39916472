// The scans of the backup folder for the Restore, Selective restore and Clean commands: each
// file of the backup is paired with the place it is restored to (FileName the backup file,
// Destname its place). Links inside the backup are never followed: each is an entry of its own
// (Dateirec::Link), restored as a link or deleted itself, so nothing outside the backup is read
// or deleted as part of it. A folder that cannot be read is reported.
#pragma once

#include <string>

#include "core/base/date_time.h"
#include "core/runs/engine.h"
#include "core/scan/dir_scan.h"

namespace korvisto {

enum class CopyLeftovers {
  kPassOver,  // restore: a file with a temporary copy's name (IsCopyTempName) is not restored
  kInclude,   // clean: it is catalogued, to be deleted
};

// Scans the whole backup folder `backup` for a restore onto the root folder `root` (or a clean
// that looks for the sources below it): logs the search line, sets TargetBase (root) and
// SourceBase (backup), each with a trailing delimiter. A `backup` that does not exist is
// reported (kFolderNotFound). An empty `backup` scans and logs nothing.
//
// Each file found (AddRestoreEntry) is left out when its folder begins with one of
// ExcludedFolders (as the last Backup or Compare left them), or when it is a copy leftover and
// `leftovers` says so; else it is appended with MapToRestorePath(SourceBase, TargetBase,
// IgnorePrefix).
void CollectRestoreFiles(Engine& engine, const std::string& backup, const std::string& root,
                         CopyLeftovers leftovers);

// Scans the place in the backup `backup` that holds the source folder `folder`: logs the
// search line (also for an empty `folder`, which then scans nothing), sets SourceBase to the
// folder's place in the backup (MapToBackupPath) and TargetBase to the folder re-created below
// the root folder `root` ("/": the folder itself), each with a trailing delimiter. A place that
// the backup does not hold is reported (kFolderNotFound); one reached through a link inside the
// backup is reported (kFolderUnreadable with kLinkOnTheWay) and nothing is scanned.
//
// Each file found (AddFolderRestoreEntry) keeps its path below SourceBase, now below
// TargetBase; nothing is excluded, and copy leftovers are passed over.
void CollectFolderRestoreFiles(Engine& engine, const std::string& backup, const std::string& folder,
                               const std::string& root);

// The scan of a restore of the state at `moment` (past_state.h) of the source file or folder
// `source`, or of the whole backup for "", from the target folder `target` and the settings'
// versions folder onto the root folder `root`: logs the search line (the source, or the target
// folder, with the moment), then catalogues each file of StateAt that stood at the moment,
// FileName where its content lies now (PastState::Content; a link as a link) and Destname its
// place. For the whole backup that is the mirror's path mapped as CollectRestoreFiles maps it,
// files below ExcludedFolders left out; for a source file or folder, the source re-created below
// `root` (BelowRoot). Sets SourceBase (the target folder), TargetBase (the root, or the source
// below it) and VersionNames (the versions folder with how it stores names), so that the run reads
// from the mirror and the run folders alike, each below its own folder without following links.
// Each place that StateAt could not read is reported (kFolderUnreadable). Returns why nothing was
// catalogued: versions are off, no place in the backup stands for `source` (VersionPlacesOf), or
// StateRefusalText; "" when the state was catalogued.
std::string CollectPastStateFiles(Engine& engine, const std::string& target,
                                  const std::string& source, TDateTime moment,
                                  const std::string& root);

}  // namespace korvisto
