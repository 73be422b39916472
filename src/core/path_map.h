// Where a source file lies in the backup.
#pragma once

#include <string>
#include <string_view>

#include "core/path_utils.h"

namespace korvisto {

// The place of `file_path` below `target` (which ends in a delimiter). When `prefix` is not
// empty and begins `file_path` exactly (case-sensitive), the rest after it follows `target`.
// Otherwise everything after the first delimiter follows `target` (dropping a Windows drive
// such as "C:", or the leading "/" of a POSIX path); a path without delimiter follows whole.
// /home/anna/a.txt with target /backup/ gives /backup/home/anna/a.txt.
std::string MapToBackupPath(std::string_view file_path, std::string_view target,
                            std::string_view prefix, PathStyle style = PathStyle::kPosix);

}  // namespace korvisto
