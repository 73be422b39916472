// Whole-file reading and atomic replacement, for configuration and message files; scratch files.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/descriptor.h"
#include "core/platform/failure.h"

namespace korvisto {

// The whole content of the file at `path`. Fails, naming the file, when it cannot be read: with
// ENOENT when it does not exist.
Result<std::string> ReadWholeFile(const std::string& path);

// Replaces the file at `path` with `content` atomically: written to a temporary file in the same
// folder, flushed to disk, then renamed over it, so a reader sees the old or the new content,
// never a part. An existing file keeps its mode, a new one gets 0600. Links on the way, also one
// at `path` itself, are followed when they belong to root or the running user, and the file they
// lead to is replaced (FollowTrustedLinks); a link of another user fails the write with
// kLinkOfAnotherUser before anything is written. A failure names the file it concerns (the
// target or the temporary file); the file at `path` is then as it was.
Status WriteFileAtomically(const std::string& path, std::string_view content);

// The same with content that `produce` hands, piece by piece, to the sink it is given, so that
// large content need not be held in memory at once. A failure of `produce` fails the write.
using ContentSink = std::function<void(std::string_view piece)>;
using ContentProducer = std::function<Status(const ContentSink& write)>;
Status WriteFileAtomically(const std::string& path, const ContentProducer& produce);

// Where a read takes the content of a file from.
enum class ReadFrom {
  kCache,  // the page cache where it holds the file, else the drive: any read
  kDrive,  // the drive: the file is dropped from the page cache first (DriveReadClaim)
};

// Reads the file at `path` (a link is followed) from start to end in large blocks and passes
// each block to `consume` in order, for as long as it returns true; with ReadFrom::kDrive, from
// the drive, as a DriveReadClaim reads. Fails, naming the file, when it cannot be opened, dropped
// from the page cache or read, and with kStopped when `consume` returned false.
Status ReadFileInBlocks(const std::string& path,
                        const std::function<bool(const char*, size_t)>& consume,
                        ReadFrom from = ReadFrom::kCache);

// A new file without a name, open for reading and writing, in the folder for temporary files
// ($TMPDIR when set, else /tmp): scratch space that is gone when its descriptor is closed, also
// when the program is killed. Holds no descriptor when no such file can be made there.
UniqueFd OpenScratchFile();

}  // namespace korvisto
