#include "core/base/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace korvisto {
namespace {

TEST(WildcardTest, MatchesTable) {
  struct Case {
    std::string name;
    std::string mask;
    bool expected;
  };
  const Case cases[] = {
      {"a.doc", "*.doc", true},
      {"a.DOC", "*.doc", true},
      {"A.Doc", "a.DOC", true},
      {"a.docx", "*.doc", false},
      {"a.doc", "*.docx", false},
      {"ab.doc", "a.doc", false},
      {"a.doc", "?.doc", true},
      {"ab.doc", "?.doc", false},
      {".doc", "?.doc", false},
      {"\xC3\xA4.doc", "?.doc", true},  // "ä": one character of two bytes
      {"\xE2\x82\xAC", "??", false},    // "€": one character of three bytes
      {"\xE2\x82\xAC", "*??", false},   // a star does not split it either
      {"\xC3\xA4z", "??", true},
      {"\xC3\x84.doc", "\xC3\xA4.doc", false},  // no case folding beyond ASCII
      {"README", "*.*", true},
      {"a.b", "*.*", true},
      {"README", "*.", false},
      {"a", "", false},
      {"", "", false},
      {"", "*", true},
      {"", "?", false},
      {"abc", "*", true},
      {"axxbyyc", "a*b*c", true},
      {"abxbxc", "a*b*c", true},
      {"abcbd", "a*b*c", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*b", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*b", false},
      {"caf\xE9.txt", "caf?.txt", true},  // a byte that starts no valid sequence
      {"caf\xE9.txt", "*.txt", true},
      {"caf\xE9.txt", "caf\xE9.TXT", true},
      {"\xC3z", "?z", true},  // truncated sequence: one byte per "?"
      {"\xC3z", "?", false},
      {"\xC0\x80", "?", false},      // overlong form, two characters
      {"\xED\xA0\x80", "?", false},  // encoded surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\" mask \"" + c.mask + "\"");
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.expected);
  }
}

}  // namespace
}  // namespace korvisto
