// The scans of the backup folder for the Restore, Selective restore and Clean commands: each
// file of the backup is paired with the place it is restored to (FileName the backup file,
// Destname its place). Leftover temporary files of an interrupted copy are passed over.
#pragma once

#include <string>

#include "core/dir_scan.h"
#include "core/engine.h"

namespace korvisto {

// The entry callback of the whole-backup scan: leaves out files whose folder begins with one of
// ExcludedFolders (as the last Backup or Compare left them), else appends the file with
// MapToRestorePath(SourceBase, TargetBase, IgnorePrefix). Returns !AbortRun.
bool AddRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec);

// Scans the whole backup folder `backup` for a restore onto the root folder `root`: logs the
// search line, sets TargetBase (root) and SourceBase (backup), each with a trailing delimiter.
// An empty `backup` scans and logs nothing.
void CollectRestoreFiles(Engine& engine, const std::string& backup, const std::string& root);

// The entry callback of the selective scan: no exclusions; the file keeps its path below
// SourceBase, now below TargetBase. Returns !AbortRun.
bool AddFolderRestoreEntry(Engine& engine, const std::string& path, const SearchRec& rec);

// Scans the place in the backup `backup` that holds the source folder `folder`: logs the
// search line (also for an empty `folder`, which then scans nothing), sets SourceBase to the
// folder's place in the backup (MapToBackupPath) and TargetBase to the folder re-created below
// the root folder `root` ("/": the folder itself), each with a trailing delimiter.
void CollectFolderRestoreFiles(Engine& engine, const std::string& backup, const std::string& folder,
                               const std::string& root);

}  // namespace korvisto
