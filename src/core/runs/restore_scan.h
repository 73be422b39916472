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

// The entry callback of the whole-backup scan: leaves out files whose folder begins with one of
// ExcludedFolders (as the last Backup or Compare left them), and copy leftovers as `leftovers`
// says; else appends the file with MapToRestorePath(SourceBase, TargetBase, IgnorePrefix).
// Returns !AbortRun.
bool AddRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec,
                     CopyLeftovers leftovers);

// Scans the whole backup folder `backup` for a restore onto the root folder `root` (or a clean
// that looks for the sources below it): logs the search line, sets TargetBase (root) and
// SourceBase (backup), each with a trailing delimiter. A `backup` that does not exist is
// reported (kFolderNotFound). An empty `backup` scans and logs nothing.
void CollectRestoreFiles(Engine& engine, const std::string& backup, const std::string& root,
                         CopyLeftovers leftovers);

// The entry callback of the selective scan: no exclusions, copy leftovers passed over; the file
// keeps its path below SourceBase, now below TargetBase. Returns !AbortRun.
bool AddFolderRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec);

// Scans the place in the backup `backup` that holds the source folder `folder`: logs the
// search line (also for an empty `folder`, which then scans nothing), sets SourceBase to the
// folder's place in the backup (MapToBackupPath) and TargetBase to the folder re-created below
// the root folder `root` ("/": the folder itself), each with a trailing delimiter. A place that
// the backup does not hold is reported (kFolderNotFound); one reached through a link inside the
// backup is reported (kFolderUnreadable with kLinkOnTheWay) and nothing is scanned.
void CollectFolderRestoreFiles(Engine& engine, const std::string& backup, const std::string& folder,
                               const std::string& root);

}  // namespace korvisto
