// Conversions between the encodings that configuration and message files may use.
//
// The program keeps text as UTF-8 byte strings. Files with a byte-order mark are UTF-8, UTF-16
// LE or UTF-16 BE; files without one are UTF-8, and a line of such a file that is not valid UTF-8
// is taken as Windows-1252, so files written on Windows still load.
#pragma once

#include <string>
#include <string_view>

namespace korvisto {

enum class TextEncoding {
  kUtf8,         // no byte-order mark
  kUtf8Bom,      // EF BB BF
  kUtf16LeBom,   // FF FE
  kUtf16BeBom,   // FE FF
  kWindows1252,  // no mark, some lines not UTF-8; read only: written back as kUtf8
};

struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::kUtf8;
};

// Detects the encoding of `bytes` by its byte-order mark and returns the text as UTF-8 without
// the mark. Without a mark, each line (up to and with its "\n") that is valid UTF-8 stays as it
// is and every other line is decoded as Windows-1252 (kWindows1252). Unpaired UTF-16 surrogates
// become U+FFFD. Linear in the length of `bytes`.
DecodedText DecodeText(std::string_view bytes);

// `utf8` in `encoding`, mark included. kWindows1252 writes UTF-8 without a mark. Invalid UTF-8
// sequences become U+FFFD in UTF-16 output and are copied unchanged into UTF-8 output.
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

bool IsValidUtf8(std::string_view bytes);

// `bytes` (a file name or path) as one line of text that is always valid UTF-8: a backslash
// becomes \\, line feed, tab and carriage return \n, \t and \r, other control characters and
// every byte that is not part of a valid UTF-8 sequence \x and two upper-case hex digits (\xE9).
// Valid UTF-8 sequences pass unchanged. So a name can neither split nor forge a line of a log.
std::string EscapeName(std::string_view bytes);

}  // namespace korvisto
