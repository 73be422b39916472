// Small file tests that the backup, compare and restore steps share.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/date_time.h"
#include "core/platform/failure.h"

namespace korvisto {

// The length of the entry at `path` itself (a link is not followed); 0 when there is none.
int64_t GetFileLength(const std::string& path);

// The last-write time of the entry at `path` itself as a local TDateTime; 0.0 when there is none.
TDateTime GetFileDate(const std::string& path);

// Whether the target folder is present: it exists as a folder (links followed). An unplugged
// disk or an unmounted mount point below which the folder lies is reported as missing.
bool DriveAvailable(const std::string& target_folder);

// Makes the file at `path` (a link is not followed) readable and not writable by anyone (0444),
// so that a program that opens it cannot save into it (EINVAL for an entry of another kind).
Status MakeReadOnly(const std::string& path);

}  // namespace korvisto
