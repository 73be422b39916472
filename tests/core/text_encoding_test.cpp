/*
 * Checks the conversion between file bytes and UTF-8 text. DecodeText goes by the byte order mark
 * or, without one, by whether the bytes are valid UTF-8, and returns the encoding with the text so
 * that EncodeText can write the same form again. Windows-1252 is the exception to that round trip:
 * it is read, but written back as UTF-8. Both directions share samples that hold the same three
 * characters in each encoding, and further tests cover the escaping of names and the validity
 * check.
 */
#include "core/base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace korvisto {
namespace {

using namespace std::string_literals;

// "A€😀": one, two and four UTF-16 bytes per character.
const std::string kSample = "A\xE2\x82\xAC\xF0\x9F\x98\x80";
// The s suffix takes the literal's full length; without it the string would end at the first zero
// byte. The last character is the surrogate pair D83D DE00, stored low byte first as 3D D8 00 DE.
const std::string kUtf16LeSample = "\xFF\xFE\x41\0\xAC\x20\x3D\xD8\x00\xDE"s;
const std::string kUtf16BeSample = "\xFE\xFF\0\x41\x20\xAC\xD8\x3D\xDE\x00"s;

TEST(TextEncodingTest, DecodesByMarkAndFallsBackToWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
    TextEncoding encoding;
  };
  // In UTF-16 a surrogate without its partner, or a single byte at the end, becomes U+FFFD (EF BF
  // BD). In the 0x80 block, 80 becomes the euro sign, while 81, 8D, 8F, 90 and 9D, to which
  // Windows-1252 gives no character, become the control character of the same number: 81 gives C2
  // 81.
  const Case cases[] = {
      {"utf8 without mark", kSample, kSample, TextEncoding::kUtf8},
      {"utf8 with mark", "\xEF\xBB\xBF" + kSample, kSample, TextEncoding::kUtf8Bom},
      {"utf16 le", kUtf16LeSample, kSample, TextEncoding::kUtf16LeBom},
      {"utf16 be", kUtf16BeSample, kSample, TextEncoding::kUtf16BeBom},
      {"utf16 unpaired surrogates", "\xFF\xFE\x3D\xD8\x41\0\x00\xDE"s,
       "\xEF\xBF\xBD\x41\xEF\xBF\xBD", TextEncoding::kUtf16LeBom},
      {"utf16 odd last byte", "\xFF\xFE\x41\0B"s, "A\xEF\xBF\xBD", TextEncoding::kUtf16LeBom},
      {"latin letters", "M\xFCnchen", "M\xC3\xBCnchen", TextEncoding::kWindows1252},
      {"0x80 block", "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0",
       "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8\xC2\xA0",
       TextEncoding::kWindows1252},
      {"overlong is not utf8", "\xC0\xAF", "\xC3\x80\xC2\xAF", TextEncoding::kWindows1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.utf8, c.utf8);
    EXPECT_EQ(decoded.encoding, c.encoding);
  }
}

TEST(TextEncodingTest, EncodesWithMarkAndDecodesBack) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
  };
  const Case cases[] = {
      {TextEncoding::kUtf8, kSample},
      {TextEncoding::kUtf8Bom, "\xEF\xBB\xBF" + kSample},
      {TextEncoding::kUtf16LeBom, kUtf16LeSample},
      {TextEncoding::kUtf16BeBom, kUtf16BeSample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    EXPECT_EQ(EncodeText(kSample, c.encoding), c.bytes);
    const DecodedText decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.utf8, kSample);
    EXPECT_EQ(decoded.encoding, c.encoding);
  }
}

TEST(TextEncodingTest, Windows1252IsWrittenAsUtf8WithoutMark) {
  // The letter keeps its two bytes C3 BC and does not go back to the single byte FC, and no mark
  // is put in front.
  EXPECT_EQ(EncodeText("M\xC3\xBCnchen", TextEncoding::kWindows1252), "M\xC3\xBCnchen");
}

TEST(TextEncodingTest, InvalidUtf8IsReplacedOnlyInUtf16) {
  // Four bytes here are invalid: FF never occurs in UTF-8, and ED A0 80 would be the surrogate
  // U+D800. UTF-8 output passes them through unchanged, while the UTF-16 output gets four
  // replacement characters after the "a".
  const std::string invalid = "a\xFF\xED\xA0\x80";
  EXPECT_EQ(EncodeText(invalid, TextEncoding::kUtf8), invalid);
  EXPECT_EQ(EncodeText(invalid, TextEncoding::kUtf8Bom), "\xEF\xBB\xBF" + invalid);
  // One U+FFFD per byte that does not start a well-formed sequence.
  EXPECT_EQ(EncodeText(invalid, TextEncoding::kUtf16LeBom),
            "\xFF\xFE\x61\0\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF"s);
}

TEST(TextEncodingTest, LinesWithoutMarkAreDecodedOneByOne) {
  // One Windows-1252 line among UTF-8 lines spoils only itself, whatever its line break.
  const DecodedText decoded = DecodeText(
      "Verzeichnis1=/home/M\xC3\xBCller\r\nVerzeichnis2=/home/caf\xE9\nend=\xE2\x82\xAC");
  EXPECT_EQ(decoded.utf8,
            "Verzeichnis1=/home/M\xC3\xBCller\r\nVerzeichnis2=/home/caf\xC3\xA9\nend=\xE2\x82\xAC");
  // One line that needed the fallback is enough for this result, so kWindows1252 does not mean
  // that every line was in that encoding.
  EXPECT_EQ(decoded.encoding, TextEncoding::kWindows1252);
  // Written back, the file is all UTF-8 and reads the same again.
  const std::string written = EncodeText(decoded.utf8, decoded.encoding);
  EXPECT_EQ(DecodeText(written).utf8, decoded.utf8);
  EXPECT_EQ(DecodeText(written).encoding, TextEncoding::kUtf8);
}

TEST(TextEncodingTest, EscapeNameKeepsEveryNameOnOneValidLine) {
  struct Case {
    std::string name;
    std::string escaped;
  };
  // Well-formed UTF-8 stays as it is; control bytes without a short escape and bytes outside a
  // well-formed sequence become \x with two hex digits. The bell row is split into two literals
  // because \x takes every hex digit that follows, and "\x07del" would swallow the "de".
  const Case cases[] = {
      {"/home/anna/letter.odt", "/home/anna/letter.odt"},
      {"/home/M\xC3\xBCller/\xE2\x82\xAC.txt", "/home/M\xC3\xBCller/\xE2\x82\xAC.txt"},
      {"caf\xE9.txt", "caf\\xE9.txt"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"back\\slash", "back\\\\slash"},
      {"\\xE9 typed", "\\\\xE9 typed"},  // cannot be mistaken for an escaped byte
      {"bell\x07"
       "del\x7F",
       "bell\\x07del\\x7F"},
      {"truncated \xE2\x82", "truncated \\xE2\\x82"},
      {"nul\0"s, "nul\\x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    const std::string escaped = EscapeName(c.name);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_TRUE(IsValidUtf8(escaped));
  }
}

TEST(TextEncodingTest, IsValidUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // Many rows sit right at a limit: ED 9F BF is U+D7FF and ED A0 80 is U+D800; F4 8F BF BF is
  // U+10FFFF and F4 90 80 80 is one above it. The overlong rows hold the highest value of their
  // form that fits a shorter one: E0 9F BF would be U+07FF, which two bytes can hold.
  const Case cases[] = {
      {"empty", "", true},
      {"ascii with nul", "a\0b"s, true},
      {"two to four bytes", kSample + "\xC3\xBC", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"first after surrogates", "\xEE\x80\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"overlong two bytes", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"high surrogate", "\xED\xA0\x80", false},
      {"low surrogate", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"lone continuation", "\x80", false},
      {"truncated", "\xE2\x82", false},
      {"bad continuation", "\xC3(", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace korvisto
