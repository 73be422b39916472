#include "core/base/rtf.h"

#include <cstdint>
#include <string_view>

#include "core/base/text_encoding.h"

namespace korvisto {
namespace {

// \uc1: each \uN is followed by one fallback character, "?", for readers without Unicode.
constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fmodern Lucida Console;}}\\f0\\fs20 ";

void AppendEscaped(std::string& out, std::string_view line) {
  // UTF-16 is what \uN counts in; the encoder already turns invalid bytes into U+FFFD.
  const std::string units = EncodeText(line, TextEncoding::kUtf16BeBom).substr(2);
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    const auto unit = static_cast<char16_t>((static_cast<unsigned char>(units[i]) << 8) |
                                            static_cast<unsigned char>(units[i + 1]));
    if (unit == '\\' || unit == '{' || unit == '}') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit <= 0x7E) {
      out += static_cast<char>(unit);
    } else if (unit == '\t') {
      out += "\\tab ";
    } else if (unit >= 0x80) {
      out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
    }
  }
}

}  // namespace

std::string LinesToRtf(const std::vector<std::string>& lines) {
  std::string out(kHeader);
  for (const std::string& line : lines) {
    AppendEscaped(out, line);
    out += "\\par\n";
  }
  out += "}";
  return out;
}

}  // namespace korvisto
