// The content check: SHA-1 digests of whole files.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/failure.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"

namespace korvisto {

// The SHA-1 digest of the file at `path` (a link is followed) as 40 hexadecimal characters with
// upper-case letters. Reads the file in large blocks, every byte of it, from where `from` says
// (ReadFileInBlocks). Fails, naming the file, when it cannot be opened or read (a failing digest
// call as EIO). When `stop` is given and becomes true while the file is read, gives up before the
// next block and fails with kStopped.
Result<std::string> HashFile(const std::string& path, const std::atomic<bool>* stop = nullptr,
                             ReadFrom from = ReadFrom::kCache);

// Whether the content check reads the two files when the one compared against (`second`) is
// `length` bytes long: only above 4 bytes.
inline bool ContentCheckReads(int64_t length) { return length > 4; }

// The entry at `second` as the content check looks at it (a link is not followed): nullopt when
// nothing is there. Fails as ContentCheckLength fails.
Result<std::optional<FileStat>> ContentCheckEntry(const std::string& second);

// The length of `second` that decides whether the content check reads two files (a link is not
// followed): 0 when nothing is there. Fails, naming the file, when it cannot be looked at (a
// folder on the way not searchable, an I/O error): such a file is not one that the check may pass
// over.
Result<int64_t> ContentCheckLength(const std::string& second);

// Whether the two files count as having the same content: true at once, without reading
// either, when `second` is 4 bytes or shorter (or missing; ContentCheckLength); otherwise whether
// the digests of `first` and `second` are equal, `second` read from where `second_from` says.
// Fails as ContentCheckLength and HashFile fail, for `first` before `second`. The runs check
// through Engine::SameContent, which digests the files ahead on threads of their own
// (content_prefetch.h).
Result<bool> SameContent(const std::string& first, const std::string& second,
                         ReadFrom second_from = ReadFrom::kCache);

}  // namespace korvisto
