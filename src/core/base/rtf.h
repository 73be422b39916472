// Rich Text Format documents of plain text lines, for saving the messages window's text.
#pragma once

#include <string>
#include <vector>

namespace korvisto {

// An RTF document that shows `lines` (UTF-8) one per paragraph in a monospaced font: braces and
// backslashes escaped, characters outside ASCII as \uN? (UTF-16 code units, signed), bytes that
// are not valid UTF-8 as U+FFFD.
std::string LinesToRtf(const std::vector<std::string>& lines);

}  // namespace korvisto
