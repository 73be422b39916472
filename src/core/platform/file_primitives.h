// Small file tests that the backup, compare and restore steps share.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/date_time.h"
#include "core/platform/failure.h"

namespace korvisto {

// The length of the entry at `path` itself (a link is not followed); 0 when there is none.
// Fails where that cannot be told (a folder on the way that may not be searched, an I/O error):
// a length that cannot be read is no length of 0.
Result<int64_t> GetFileLength(const std::string& path);

// The last-write time of the entry at `path` itself as a local TDateTime; 0.0 when there is none.
TDateTime GetFileDate(const std::string& path);

// Whether a run could write into the folder `folder`, or make it where it is missing: a file is
// made and removed again in the folder, or in the nearest folder above it that exists (unnamed,
// O_TMPFILE, where the file system can; else under a name of its own). This asks the file system
// itself, so it holds for root too, for whom a permission check would pass on a read-only mount.
// Returns why no file can be made there (EACCES, EROFS, ENOTDIR, ...), or ok.
Status ProbeWritable(const std::string& folder);

// Makes the file at `path` (a link is not followed) readable and not writable by anyone (0444),
// so that a program that opens it cannot save into it (EINVAL for an entry of another kind).
Status MakeReadOnly(const std::string& path);

}  // namespace korvisto
