// The scans of the backup folder for the Restore, Selective restore and Clean commands: each
// file of the backup is paired with the place it is restored to (FileName the backup file,
// Destname its place). Links inside the backup are never followed: each is an entry of its own
// (Dateirec::Link), restored as a link or deleted itself, so nothing outside the backup is read
// or deleted as part of it. A folder that cannot be read is reported.
#pragma once

#include <string>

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

}  // namespace korvisto
