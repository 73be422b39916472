// Where a source file lies in the backup.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/base/path_utils.h"

namespace korvisto {

// The place of `file_path` below `target` (which ends in a delimiter). When `prefix` is not
// empty and begins `file_path` exactly (case-sensitive), the rest after it follows `target`.
// Otherwise everything after the first delimiter follows `target` (dropping a Windows drive
// such as "C:", or the leading "/" of a POSIX path); a path without delimiter follows whole.
// /home/anna/a.txt with target /backup/ gives /backup/home/anna/a.txt.
std::string MapToBackupPath(std::string_view file_path, std::string_view target,
                            std::string_view prefix, PathStyle style = PathStyle::kPosix);

using FolderProbe = std::function<bool(const std::string& folder)>;

// The place that a file of the backup is restored to: `target_base` followed by `file_path`
// without its first Length(`source_base`) characters (not checked to be that base). With a
// `prefix` (ending in a delimiter), the place a backup without that prefix would have used is
// tried first: `prefix` followed by that result without the root that `target_base` put in front
// (in Windows style its first three characters, "C:\"; in POSIX style `target_base` with a
// trailing delimiter), in POSIX style re-created below `target_base` (BelowRoot); it is taken
// when its folder part exists according to `folder_exists`.
std::string MapToRestorePath(std::string_view source_base, std::string_view target_base,
                             std::string_view prefix, std::string_view file_path,
                             const FolderProbe& folder_exists, PathStyle style = PathStyle::kPosix);

// The source folder that a folder chosen for a selective restore stands for. A `folder` outside
// the backup folder `backup` is a source folder already and returned as it is. A folder inside
// it (`backup` itself or below it) is mapped back to the place it was backed up from, with
// MapToRestorePath onto the root "/"; where the restore puts it is the restore's root folder.
std::string SelectedRestoreFolder(std::string_view backup, std::string_view folder,
                                  std::string_view prefix, const FolderProbe& folder_exists);

// `path` re-created below the root folder `root`: "/" gives `path` itself, /mnt/new gives
// /mnt/new + `path`.
std::string BelowRoot(std::string_view root, std::string_view path);

}  // namespace korvisto
