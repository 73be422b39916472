/*
 * Converts file bytes to UTF-8 and back, and makes names printable. Decoding looks for a byte
 * order mark first, then tests for valid UTF-8, and falls back to Windows-1252 line by line; the
 * encoding found is returned with the text, so that a caller can hand it to EncodeText.
 * Validation, UTF-16 encoding and name escaping share one strict sequence decoder, which reports
 * malformed input as length 0. Each caller must handle that 0 itself, since advancing by it would
 * loop forever.
 */
#include "core/base/text_encoding.h"

#include <array>

namespace korvisto {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined keep their C1
// code point, so that every byte decodes to something.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the shortest form for the value, from one to four bytes with six payload bits in each byte
// after the first. Surrogates are not checked here, so callers must replace them beforehand.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

struct CodePoint {
  char32_t value = 0;
  size_t length = 0;  // 0: the bytes do not start with a well-formed sequence
};

// The sequence at the start of `bytes` (which is not empty).
CodePoint DecodeUtf8Sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  // The smallest value that needs this many bytes; anything below it was written longer than
  // necessary.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
  } else {
    // The lead is a continuation byte (0x80 to 0xBF) or 0xF8 and above, neither of which can start
    // a sequence.
    return {};
  }
  // The shift leaves just the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t value = lead & (0x7F >> length);
  if (bytes.size() < length) return {};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  const bool overlong = value < minimum;
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // Leads 0xF5 to 0xF7 pass the pattern test above and are caught by the upper limit: 0xF5 already
  // stands for at least 0x140000.
  if (overlong || surrogate || value > 0x10FFFF) return {};
  return {value, length};
}

// Expects the bytes after the mark. Surrogate pairs are joined into one code point, and a
// surrogate without its partner becomes U+FFFD, as does an odd byte at the end.
std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  auto unit_at = [&](size_t i) -> char16_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  };
  auto is_high = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  auto is_low = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };

  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unit_at(i);
    // The bound makes sure that the second unit is complete before it is read. If it is no low
    // surrogate, only the high one is replaced, and the next round judges the following unit on
    // its own.
    if (is_high(unit) && i + 3 < bytes.size() && is_low(unit_at(i + 2))) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 below skips the
      // low surrogate just used.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00));
      i += 2;
    } else if (is_high(unit) || is_low(unit)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  // A lone last byte cannot be a character.
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Outside 0x80 to 0x9F a Windows-1252 byte equals its code point, so the table covers just
    // those 32 values.
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
  }
  return out;
}

// The result starts with the byte order mark, even for empty text; a caller that wants bare units
// has to cut off the first two bytes.
std::string EncodeUtf16(std::string_view utf8, bool big_endian) {
  std::string out(big_endian ? kUtf16BeMark : kUtf16LeMark);
  auto append_unit = [&](char32_t unit) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out.push_back(big_endian ? high : low);
    out.push_back(big_endian ? low : high);
  };
  while (!utf8.empty()) {
    CodePoint code_point = DecodeUtf8Sequence(utf8);
    // Skipping a single byte guarantees progress and lets decoding resume at the next possible
    // lead, so a broken sequence can give several U+FFFD.
    if (code_point.length == 0) code_point = {kReplacement, 1};
    utf8.remove_prefix(code_point.length);
    if (code_point.value >= 0x10000) {
      // Above 0xFFFF the 20-bit offset is split in halves: 0x1F600 has offset 0xF600, whose upper
      // bits 0x3D give D83D and whose lower bits 0x200 give DE00.
      const char32_t offset = code_point.value - 0x10000;
      append_unit(0xD800 + (offset >> 10));
      append_unit(0xDC00 + (offset & 0x3FF));
    } else {
      append_unit(code_point.value);
    }
  }
  return out;
}

}  // namespace

// The marks have to be tested first: a UTF-8 mark is itself valid UTF-8 and would otherwise stay
// in the text, and the UTF-16 marks are invalid UTF-8 and would end in the Windows-1252 fallback.
// Empty input counts as UTF-8.
DecodedText DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) {
    return {std::string(bytes.substr(kUtf8Mark.size())), TextEncoding::kUtf8Bom};
  }
  if (bytes.starts_with(kUtf16LeMark)) {
    return {DecodeUtf16(bytes.substr(kUtf16LeMark.size()), false), TextEncoding::kUtf16LeBom};
  }
  if (bytes.starts_with(kUtf16BeMark)) {
    return {DecodeUtf16(bytes.substr(kUtf16BeMark.size()), true), TextEncoding::kUtf16BeBom};
  }
  if (IsValidUtf8(bytes)) return {std::string(bytes), TextEncoding::kUtf8};
  // Line by line, so that one line written in another encoding leaves the others as they are.
  DecodedText decoded{{}, TextEncoding::kWindows1252};
  decoded.utf8.reserve(bytes.size() + bytes.size() / 8);
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    // The line keeps its "\n", so joining the pieces restores the line ends. Cutting there cannot
    // split a valid character, because no byte of a multi-byte sequence is below 0x80.
    const std::string_view line = bytes.substr(0, end == std::string_view::npos ? end : end + 1);
    if (IsValidUtf8(line)) {
      decoded.utf8.append(line);
    } else {
      decoded.utf8.append(DecodeWindows1252(line));
    }
    bytes.remove_prefix(line.size());
  }
  return decoded;
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8Bom:
      return std::string(kUtf8Mark) + std::string(utf8);
    case TextEncoding::kUtf16LeBom:
      return EncodeUtf16(utf8, false);
    case TextEncoding::kUtf16BeBom:
      return EncodeUtf16(utf8, true);
    case TextEncoding::kUtf8:
    // Neither of these is converted: the text goes out as the UTF-8 it came in, without a mark.
    case TextEncoding::kWindows1252:
      break;
  }
  return std::string(utf8);
}

// Keeps well-formed multi-byte characters and escapes control characters, backslashes and stray
// bytes, so that a name fits on one line. Doubling the backslash keeps a name holding a real line
// break ("\n") distinct from one holding a backslash and an n ("\\n").
std::string EscapeName(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    // Length 0 marks a malformed sequence; its first byte alone is then escaped below, and the
    // bytes after it are examined afresh. E2 82 followed by "a" gives \xE2\x82a.
    const size_t length = byte < 0x80 ? 1 : DecodeUtf8Sequence(bytes).length;
    if (length > 1) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
      continue;
    }
    bytes.remove_prefix(1);
    if (byte == '\\') {
      out.append("\\\\");
    } else if (byte == '\n') {
      out.append("\\n");
    } else if (byte == '\t') {
      out.append("\\t");
    } else if (byte == '\r') {
      out.append("\\r");
    } else if (byte < 0x20 || byte >= 0x7F) {  // other controls, and bytes that are not UTF-8
      out.append("\\x").push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

// Accepts empty input and zero bytes; the first malformed sequence ends the check.
bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = DecodeUtf8Sequence(bytes).length;
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace korvisto
