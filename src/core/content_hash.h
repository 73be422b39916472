// The content check: SHA-1 digests of whole files.
#pragma once

#include <string>

namespace korvisto {

// Appends to `result` the SHA-1 digest of the file at `path` (a link is followed) as 40
// hexadecimal characters with upper-case letters. Reads the file in large blocks, every byte of
// it. Throws FileError when the file cannot be opened or read.
void HashFile(const std::string& path, std::string& result);

// Whether the two files count as having the same content: true at once, without reading
// either, when `second` is 4 bytes or shorter (or missing; GetFileLength); otherwise whether the
// digests of `first` and `second` are equal (two large files are digested side by side). Throws
// what HashFile throws, for `first` before `second`.
bool SameContent(const std::string& first, const std::string& second);

}  // namespace korvisto
