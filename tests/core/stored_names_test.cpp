/*
 * Checks that names a file system refuses are stored under names it accepts, and that these read
 * back byte for byte. The rule sets at the top describe the file systems, while ValidUtf8 and
 * Storable judge results without using the code under test. Tables of cases and random names go
 * through StoredName and back through SourceName. The last tests apply the same mapping to whole
 * paths, through StoredTree for one folder and StoredTrees for several.
 */
#include "core/base/stored_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korvisto {
namespace {

// What a USB stick's exFAT refuses: the eight characters, controls and bytes that are not UTF-8.
NameRules Exfat() {
  return {.refused_characters = std::string(kWindowsReservedCharacters),
          .refuses_controls = true,
          .needs_utf8 = true};
}
// NTFS with Windows names: the same and a trailing dot or space.
NameRules Ntfs() {
  NameRules rules = Exfat();
  rules.refuses_trailing = true;
  return rules;
}
// With one rule at a time, the cases can show that only look-alikes of what is refused get quoted:
// "a：" becomes "a‛：" here, while "a？" stays as it is.
NameRules ColonOnly() { return {.refused_characters = ":"}; }
NameRules TrailingOnly() {
  NameRules rules;
  rules.refuses_trailing = true;
  return rules;
}
NameRules Utf8Only() {
  NameRules rules;
  rules.needs_utf8 = true;
  return rules;
}

// Whether `text` is valid UTF-8: no stray, overlong or cut-off sequence, no surrogate.
bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // A stray continuation byte gets length 2 here for want of a better one; the next line refuses
    // it.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes beyond
    // U+10FFFF. The length check keeps the loop below from reading past the end.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) return false;
    // The mask leaves the payload bits of the lead: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    // For E2 82 AC the code goes from 2 to 0x82 to 0x20AC, the euro sign.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<uint8_t>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    // Indexed by length, the lowest code that needs so many bytes. E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate.
    const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Whether `name` can be made where `rules` hold.
bool Storable(const std::string& name, const NameRules& rules) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<uint8_t>(name[i]);
    // Comparing single bytes is enough for the ASCII characters refused here: the bytes of a
    // look-alike such as "：" are all 0x80 or above and match none of them.
    if (rules.refused_characters.find(name[i]) != std::string::npos) return false;
    if (rules.refuses_controls && byte >= 1 && byte < 0x20) return false;
  }
  // Only the end of the name counts, so "a.．" passes although it has a dot inside.
  if (rules.refuses_trailing && (name.ends_with('.') || name.ends_with(' '))) return false;
  return !rules.needs_utf8 || ValidUtf8(name);
}

// Where `stored` equals `name`, the name must be left alone.
struct Case {
  const char* what;
  NameRules rules;
  std::string name;
  std::string stored;
};

TEST(StoredNamesTest, RefusedCharactersAreStoredAsLookAlikesAndReadBack) {
  // A quote is doubled only where it would otherwise change the reading. "‛?" becomes "‛‛？", since
  // "‛？" would read back as the look-alike itself; "‛41" stays, since only bytes from 80 up are
  // written as hex. Some literals are split after a \x escape because the escape would take a
  // following hex digit, such as the b after \x01, as its own.
  const std::vector<Case> cases = {
      {"a colon", Exfat(), "Meeting 10:30.txt", "Meeting 10：30.txt"},
      {"a question mark", Exfat(), "Who?.txt", "Who？.txt"},
      {"quotes", Exfat(), "say \"hi\".txt", "say ＂hi＂.txt"},
      {"each of the eight", Exfat(), "a\"*:<>?\\|b", "a＂＊：＜＞？＼｜b"},
      {"controls", Exfat(),
       "a\x01"
       "b\t\x1F",
       "a␁b␉␟"},
      {"not UTF-8", Exfat(), "caf\xE9.txt", "caf‛E9.txt"},
      {"an overlong form", Exfat(), "\xC0\xAF", "‛C0‛AF"},
      {"a surrogate", Exfat(), "\xED\xA0\x80", "‛ED‛A0‛80"},
      {"a cut-off sequence", Exfat(), "a\xE2\x82", "a‛E2‛82"},
      {"valid UTF-8 stays", Exfat(), "Grüße € 𝄞.txt", "Grüße € 𝄞.txt"},
      {"a look-alike of the name", Exfat(), "a：b", "a‛：b"},
      {"a control picture of the name", Exfat(), "␁", "‛␁"},
      {"a quote that quotes nothing", Exfat(), "it‛s", "it‛s"},
      {"a quote at the end", Exfat(), "it‛", "it‛"},
      {"a quote before a refused character", Exfat(), "‛?", "‛‛？"},
      {"a quote before a look-alike", Exfat(), "‛？", "‛‛‛？"},
      {"a quote before a quote", Exfat(), "‛‛x", "‛‛‛x"},
      {"a quote before hex digits", Exfat(), "‛E9", "‛‛E9"},
      {"a quote before hex below 80", Exfat(), "‛41", "‛41"},
      {"a quote before a byte", Exfat(), "‛\xE9", "‛‛‛E9"},
      {"hex after a byte", Exfat(),
       "\xE9"
       "E9",
       "‛E9E9"},
      {"a trailing dot on exFAT", Exfat(), "a.", "a."},
      {"a trailing dot", Ntfs(), "a.", "a．"},
      {"a trailing space", Ntfs(), "a ", "a␠"},
      {"two trailing dots", Ntfs(), "a..", "a.．"},
      {"dots and spaces inside", Ntfs(), "a. b.c", "a. b.c"},
      {"a full stop look-alike at the end", Ntfs(), "a．", "a‛．"},
      {"a full stop look-alike inside", Ntfs(), "a．b", "a．b"},
      {"a space picture inside", Ntfs(), "a␠b", "a␠b"},
      {"a quote before a trailing dot", Ntfs(), "a‛.", "a‛‛．"},
      {"a colon alone refused", ColonOnly(), "a?:\xE9", "a?：\xE9"},
      {"a look-alike of an allowed character", ColonOnly(), "a？", "a？"},
      {"a look-alike of the refused one", ColonOnly(), "a：", "a‛："},
      {"trailing alone", TrailingOnly(), "x?.", "x?．"},
      {"UTF-8 alone", Utf8Only(), "?\xFF", "?‛FF"},
      {"nothing refused", NameRules{}, "Who?:\x01\xE9.", "Who?:\x01\xE9."},
      {"nothing refused, look-alikes", NameRules{}, "‛？‛E9", "‛？‛E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StoredName(c.name, c.rules), c.stored);
    // The quick question has to agree with the mapping itself: true exactly when the stored name
    // differs.
    EXPECT_EQ(NeedsStoredName(c.name, c.rules), c.stored != c.name);
    EXPECT_EQ(SourceName(c.stored, c.rules), c.name);
    EXPECT_TRUE(IsStoredName(c.stored, c.rules));
    EXPECT_TRUE(Storable(c.stored, c.rules));
  }
}

// Names put into a backup by hand read as themselves where no stored name means anything else;
// a quote where StoredName puts none is told apart.
TEST(StoredNamesTest, NamesMadeByHandReadAsTheyStand) {
  const struct {
    const char* what;
    std::string stored;
    std::string name;
    // Whether StoredName would give this very spelling. "‛‛x" reads as "‛x", but "‛x" is stored
    // unchanged, so the doubled form cannot come from StoredName.
    bool made_so;
  } cases[] = {
      {"a plain name", "letter.odt", "letter.odt", true},
      {"a quote alone", "‛", "‛", true},
      {"a quote before a letter", "‛x", "‛x", true},
      {"a look-alike not quoted", "Who？", "Who?", true},
      {"a quote not needed", "‛‛x", "‛x", false},
      {"a valid character written as bytes", "‛C3‛A9", "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SourceName(c.stored, Ntfs()), c.name);
    EXPECT_EQ(IsStoredName(c.stored, Ntfs()), c.made_so);
  }
}

// Single bytes are among the pieces so that chance can join them into whole characters: \xE2, \x80
// and \x9B in a row make the quote, \xC3 and \xA9 make é. Others stay cut off and must be written
// as hex where UTF-8 is needed.
TEST(StoredNamesTest, EveryByteStringComesBackAsItWas) {
  // Bytes that the mapping cares about, and pieces of its look-alikes and of its quote.
  const std::vector<std::string> pieces = {
      "a",    "E",    "9",    "F",    ".",    " ",    ":",    "?",    "\"",   "\\",
      "\x01", "\x1F", "\x7F", "\xE9", "\xC3", "\xA9", "\xE2", "\x80", "\x9B", "\xEF",
      "\xBC", "‛",    "：",   "？",   "．",   "␠",    "␁",    "é",    "𝄞"};
  const std::vector<NameRules> rule_sets = {Exfat(),        Ntfs(),     ColonOnly(),
                                            TrailingOnly(), Utf8Only(), NameRules{}};
  // A fixed seed, so that a failing name turns up again on the next run.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  // Length 0 is included: the empty name must come back empty.
  std::uniform_int_distribution<int> length(0, 12);
  for (const NameRules& rules : rule_sets) {
    for (int round = 0; round < 3000; ++round) {
      std::string name;
      for (int n = length(random); n > 0; --n) name += pieces[piece(random)];
      const std::string stored = StoredName(name, rules);
      ASSERT_EQ(SourceName(stored, rules), name) << stored;
      ASSERT_TRUE(IsStoredName(stored, rules)) << stored;
      ASSERT_TRUE(Storable(stored, rules)) << stored;
      // With no rule set the mapping must be the identity, even for names full of quotes and
      // look-alikes.
      if (!rules.RefusesSome()) {
        ASSERT_EQ(stored, name);
      }
    }
  }
}

TEST(StoredNamesTest, PathsBelowTheBaseAreStoredNameByName) {
  const StoredTree tree("/mnt/stick/backup/", Ntfs());
  std::string scratch;
  // Each name between slashes is mapped by itself, so the dot of "a:b." counts as trailing, and
  // the slashes stay.
  EXPECT_EQ(tree.StoredPath("/mnt/stick/backup/home/Who?/a:b.", scratch),
            "/mnt/stick/backup/home/Who？/a：b．");
  // Above the base, the path is the user's own.
  const std::string above = "/mnt/st?ck/a:b";
  // Comparing addresses shows that the result is the argument itself and not equal text in
  // `scratch`. A caller must therefore keep the argument alive as long as it uses the result.
  EXPECT_EQ(&tree.StoredPath(above, scratch), &above);
  // A path that needs nothing is handed back itself, not copied.
  const std::string plain = "/mnt/stick/backup/home/anna/a.txt";
  EXPECT_EQ(&tree.StoredPath(plain, scratch), &plain);
  const StoredTree ext4("/mnt/disk/backup/", NameRules{});
  const std::string refused = "/mnt/disk/backup/Who?.txt";
  EXPECT_FALSE(ext4.MapsNames());
  EXPECT_EQ(&ext4.StoredPath(refused, scratch), &refused);
}

// A backup and a versions folder on file systems of their own: each path is stored as the folder
// it lies below stores names, a path below neither as it is.
TEST(StoredNamesTest, TreesStoreEachPathByTheFolderItLiesBelow) {
  // The tree given to the constructor comes first and added ones follow, which is why the versions
  // folder is at index 1 below.
  StoredTrees trees(StoredTree("/mnt/disk/backup/", NameRules{}));
  trees.Add(StoredTree());  // none: not added
  trees.Add(StoredTree("/mnt/stick/versions/", Ntfs()));
  ASSERT_EQ(trees.trees().size(), 2u);
  std::string scratch;
  EXPECT_EQ(trees.StoredPath("/mnt/stick/versions/2026-12-20_180000/Who?", scratch),
            "/mnt/stick/versions/2026-12-20_180000/Who？");
  const std::string in_backup = "/mnt/disk/backup/Who?";
  EXPECT_EQ(&trees.StoredPath(in_backup, scratch), &in_backup);
  const std::string elsewhere = "/home/anna/Who?";
  EXPECT_EQ(&trees.StoredPath(elsewhere, scratch), &elsewhere);
  // A path below neither folder has no tree, so callers of Of have to expect null.
  EXPECT_EQ(trees.Of(elsewhere), nullptr);
  EXPECT_EQ(trees.Of("/mnt/stick/versions/x"), &trees.trees()[1]);
}

}  // namespace
}  // namespace korvisto
