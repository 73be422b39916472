// Small file tests that the backup, compare and restore steps share.
#pragma once

#include <cstdint>
#include <string>

#include "core/date_time.h"

namespace korvisto {

// The length of the entry at `path` itself (a link is not followed); 0 when there is none.
int64_t GetFileLength(const std::string& path);

// The last-write time of the entry at `path` itself as a local TDateTime; 0.0 when there is none.
TDateTime GetFileDate(const std::string& path);

// Linux has no archive attribute: false when the entry at `path` (a link itself) can be looked
// at, true when it cannot (a file that vanished), as unreadable attributes count as all set.
bool HasArchiveAttr(const std::string& path);

// Gives the owner write permission on the regular file at `path`. A link is not followed: a
// link in the backup may point anywhere, and the copy replaces the link itself. Errors, also a
// missing file, are swallowed.
void ClearReadOnly(const std::string& path);

// Whether the target folder is present: it exists as a folder (links followed). An unplugged
// disk or an unmounted mount point below which the folder lies is reported as missing.
bool DriveAvailable(const std::string& target_folder);

}  // namespace korvisto
