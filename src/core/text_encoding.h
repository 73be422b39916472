// Conversions between the encodings that configuration and message files may use.
//
// The program keeps text as UTF-8 byte strings. Files with a byte-order mark are UTF-8, UTF-16
// LE or UTF-16 BE; files without one are UTF-8, and a file without one that is not valid UTF-8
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
  kWindows1252,  // no mark, read only: written back as kUtf8
};

struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::kUtf8;
};

// Detects the encoding of `bytes` by its byte-order mark (and, without one, by UTF-8 validity)
// and returns the text as UTF-8 without the mark. Unpaired UTF-16 surrogates become U+FFFD.
DecodedText DecodeText(std::string_view bytes);

// `utf8` in `encoding`, mark included. kWindows1252 writes UTF-8 without a mark. Invalid UTF-8
// sequences become U+FFFD in UTF-16 output and are copied unchanged into UTF-8 output.
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

bool IsValidUtf8(std::string_view bytes);

}  // namespace korvisto
