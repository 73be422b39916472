// The content check: SHA-1 digests of whole files.
#pragma once

#include <atomic>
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

// Whether the two files count as having the same content: true at once, without reading
// either, when `second` is 4 bytes or shorter (or missing; GetFileLength); otherwise whether the
// digests of `first` and `second` are equal. Throws what HashFile throws, for `first` before
// `second`. The runs check through Engine::SameContent, which digests the two files on two
// threads (content_prefetch.h).
bool SameContent(const std::string& first, const std::string& second);

}  // namespace korvisto
