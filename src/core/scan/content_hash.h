// The content check: SHA-1 digests of whole files.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

namespace korvisto {

// Thrown by HashFile when it was told to stop.
class DigestStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "digest stopped"; }
};

// Appends to `result` the SHA-1 digest of the file at `path` (a link is followed) as 40
// hexadecimal characters with upper-case letters. Reads the file in large blocks, every byte of
// it. Throws FileError when the file cannot be opened or read. When `stop` is given and becomes
// true while the file is read, gives up before the next block, leaves `result` as it was and
// throws DigestStopped.
void HashFile(const std::string& path, std::string& result,
              const std::atomic<bool>* stop = nullptr);

// The length of `second` that decides whether the content check reads two files (a link is not
// followed): 0 when nothing is there. Throws FileError when it cannot be looked at (a folder on
// the way not searchable, an I/O error): such a file is not one that the check may pass over.
int64_t ContentCheckLength(const std::string& second);

// Whether the two files count as having the same content: true at once, without reading
// either, when `second` is 4 bytes or shorter (or missing; ContentCheckLength); otherwise whether
// the digests of `first` and `second` are equal. Throws what ContentCheckLength and HashFile
// throw, for `first` before `second`. The runs check through Engine::SameContent, which digests the
// two files on two threads (content_prefetch.h).
bool SameContent(const std::string& first, const std::string& second);

}  // namespace korvisto
