/*
 * Compares whole documents from LinesToRtf with literal text: a fixed header, then each line
 * escaped and closed by \par and a newline, and a closing brace at the end.
 */
#include "core/base/rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvisto {
namespace {

using namespace std::string_literals;

const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fmodern Lucida Console;}}\\f0\\fs20 ";

TEST(RtfTest, DocumentOfLinesWithBracesBackslashAndArrow) {
  EXPECT_EQ(LinesToRtf({"C:\\Data {old} \xE2\x86\x92 /data", "", "end"}),
            kHeader + "C:\\\\Data \\{old\\} \\u8594? /data\\par\n\\par\nend\\par\n}");
}

TEST(RtfTest, EmptyListGivesAnEmptyDocument) { EXPECT_EQ(LinesToRtf({}), kHeader + "}"); }

TEST(RtfTest, EscapesCharactersOfOneLine) {
  struct Case {
    const char* name;
    std::string line;
    std::string escaped;
  };
  const Case cases[] = {
      {"latin letter", "M\xC3\xBCnchen", "M\\u252?nchen"},
      {"surrogate pair", "a\xF0\x9F\x98\x80z", "a\\u-10179?\\u-8704?z"},
      {"last code unit below 0x8000", "\xEF\xBF\xBF", "\\u-1?"},
      {"invalid byte", "a\xFFz", "a\\u-3?z"},
      {"truncated sequence", "\xE2\x86", "\\u-3?\\u-3?"},
      {"tab", "a\tb", "a\\tab b"},
      {"other control characters dropped", "a\r\x01\x7F"s + '\0' + "b", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesToRtf({c.line}), kHeader + c.escaped + "\\par\n}");
  }
}

}  // namespace
}  // namespace korvisto
