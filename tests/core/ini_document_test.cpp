/*
 * Exercises the INI document at three levels: parsing bytes and reading values back, changing a
 * document in memory and comparing its exact serialized bytes, and loading and updating files in a
 * temporary directory. Lookups ignore case, while the spelling and order first read are what gets
 * written. A typed reader answers a missing or unusable value with the caller's default instead of
 * an error. Changes stay in memory until UpdateFile writes them to the path the document was
 * loaded from, in the encoding it was read in.
 */
#include "core/config/ini_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/file_error.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The document of one key "v" in section "S" with `value`.
IniDocument WithValue(const std::string& value) { return IniDocument::Parse("[S]\nv=" + value); }

TEST(IniDocumentTest, ReadingRules) {
  // The key before the first header belongs to no section and is dropped. Only the first "="
  // splits a line, so `Name = left = right` gives the key `Name` and the value `left = right`,
  // both trimmed. Line ends are mixed, and the last line has none.
  const IniDocument document = IniDocument::Parse(
      "Before=ignored\r\n"
      "[Main]\r\n"
      "  Name = left = right  \r\n"
      "; Comment=1\r\n"
      "\r\n"
      "\tEmpty=\r\n"
      "no equals sign\r\n"
      "[  Second Section  ]\n"
      "KEY=upper\n"
      "Dup=first\n"
      "dup=second\n"
      "[MAIN]\r\n"
      "Later=merged");

  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;  // nullopt: missing
  };
  // `Dup` and `dup` are one key to a lookup, and the first line wins. The line without "=" cannot
  // be found as a key, although Serialize keeps it.
  const Case cases[] = {
      {"Main", "Name", "left = right"},
      {"mAIN", "NAME", "left = right"},
      {"Main", "Empty", ""},
      {"Main", "Later", "merged"},
      {"Main", "Missing", std::nullopt},
      {"Main", "; Comment", std::nullopt},
      {"Main", "no equals sign", std::nullopt},
      {"", "Before", std::nullopt},
      {"second section", "key", "upper"},
      {"Second Section", "DUP", "first"},
      {"Nowhere", "Name", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(document.ValueExists(c.section, c.key), c.value.has_value());
    // The visible default tells a missing key from `Empty`, which exists and reads as an empty
    // string.
    EXPECT_EQ(document.ReadString(c.section, c.key, "<default>"), c.value.value_or("<default>"));
  }
  EXPECT_TRUE(document.SectionExists("SECOND SECTION"));
  EXPECT_FALSE(document.SectionExists("Nowhere"));
  // The comment is gone, the line without "=" stays, the second [MAIN] joined the first.
  EXPECT_EQ(document.Serialize(),
            "[Main]\r\nName=left = right\r\nEmpty=\r\nno equals sign\r\nLater=merged\r\n\r\n"
            "[Second Section]\r\nKEY=upper\r\nDup=first\r\ndup=second\r\n\r\n");
}

TEST(IniDocumentTest, ReadInteger) {
  // No valid case gives 77, so a rejected value cannot be mistaken for a parsed one.
  constexpr int32_t kDefault = 77;
  struct Case {
    const char* value;
    int32_t expected;
  };
  // Hex digits are taken as a 32-bit pattern, so 0xFFFFFFFF is -1 and 0x80000000 the minimum,
  // while 0x100000000 needs a 33rd bit and is rejected. Decimal values must fit the signed range:
  // 2147483648 is one too many. Trailing characters reject the whole value instead of yielding the
  // digits before them.
  const Case cases[] = {
      {"42", 42},
      {"+7", 7},
      {"-13", -13},
      {"007", 7},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"0x7FFFFFFF", std::numeric_limits<int32_t>::max()},
      {"0x80000000", std::numeric_limits<int32_t>::min()},
      {"0xFFFFFFFF", -1},
      {"2147483648", kDefault},
      {"-2147483649", kDefault},
      {"99999999999999999999", kDefault},
      {"0x100000000", kDefault},
      {"0x", kDefault},
      {"0xG", kDefault},
      {"12abc", kDefault},
      {"1.5", kDefault},
      {"--5", kDefault},
      {"+-5", kDefault},
      {"- 5", kDefault},
      {"abc", kDefault},
      {"", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WithValue(c.value).ReadInteger("S", "v", kDefault), c.expected);
  }
}

TEST(IniDocumentTest, ReadBoolIsAnyNonZeroInteger) {
  // Each default for a numeric value is the opposite of the expected result, so it cannot be the
  // source. "yes" is no integer and is asked with both defaults to show that it returns either.
  EXPECT_FALSE(WithValue("0").ReadBool("S", "v", true));
  EXPECT_TRUE(WithValue("-2").ReadBool("S", "v", false));
  EXPECT_TRUE(WithValue("0x10").ReadBool("S", "v", false));
  EXPECT_TRUE(WithValue("yes").ReadBool("S", "v", true));
  EXPECT_FALSE(WithValue("yes").ReadBool("S", "v", false));
  EXPECT_TRUE(WithValue("").ReadBool("S", "missing", true));
}

TEST(IniDocumentTest, ReadFloatWithEitherSeparator) {
  constexpr double kDefault = -1;
  struct Case {
    const char* value;
    char separator;
    double expected;
  };
  // A comma locale still accepts a point, but a point locale does not accept a comma. Grouping is
  // not understood: "1.234,5" gives the default, not 1234.5. "inf" is refused too, although strtod
  // would take it.
  const Case cases[] = {
      {"1,5", ',', 1.5},          {"1.5", ',', 1.5},
      {"-0,25", ',', -0.25},      {"12", ',', 12},
      {"1.5", '.', 1.5},          {"1,5", '.', kDefault},
      {"1.234,5", ',', kDefault}, {"1,234.5", '.', kDefault},
      {"1,5x", ',', kDefault},    {"abc", ',', kDefault},
      {"", ',', kDefault},        {"inf", '.', kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " with " + c.separator);
    Locale locale;
    locale.decimal_separator = c.separator;
    EXPECT_EQ(WithValue(c.value).ReadFloat("S", "v", kDefault, locale), c.expected);
  }
}

TEST(IniDocumentTest, ReadAndWriteDate) {
  // Lies far from the date in the table, so falling back to it is visible.
  const TDateTime kDefault = EncodeDateTime({2000, 1, 1});
  const TDateTime december_14 = EncodeDateTime({2014, 12, 14});
  Locale us;
  us.short_date_format = "%m/%d/%Y";
  struct Case {
    const char* value;
    TDateTime expected;
  };
  // The ISO form and the dotted day-first form are read even under this month-first locale, whose
  // own format covers the third case. "2014-13-45" has the right shape but names no real day; it
  // gives the default and does not roll over into 2015.
  const Case cases[] = {
      {"2014-12-14", december_14}, {"14.12.2014", december_14}, {"12/14/2014", december_14},
      {"2014-13-45", kDefault},    {"garbage", kDefault},       {"", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WithValue(c.value).ReadDate("S", "v", kDefault, us), c.expected);
  }

  IniDocument document;
  // WriteDate takes no locale and drops the time of day, so 13:45:30 leaves no trace in the text.
  document.WriteDate("S", "v", EncodeDateTime({2014, 12, 14, 13, 45, 30}));
  EXPECT_EQ(document.ReadString("S", "v", ""), "2014-12-14");
}

TEST(IniDocumentTest, WritingKeepsOrderAndEndsEveryLineWithCrLf) {
  IniDocument document = IniDocument::Parse(
      "[A]\nOne=1\nTwo=2\n"
      "[B]\nX=x\n"
      "[C]\nY=y\n");
  // Matches `[A]` and `One` despite the different case. Only the value changes; the file's
  // spelling of both names stays.
  document.WriteString("a", "ONE", "uno");
  document.WriteString("A", "Three", "3");
  document.WriteInteger("New", "N", -5);
  // Erasing gives up the section's place: the later write of B creates it anew at the end, behind
  // `[New]`, which did not exist before either.
  document.EraseSection("b");
  EXPECT_FALSE(document.ValueExists("B", "X"));
  EXPECT_EQ(document.ReadString("c", "Y", ""), "y");  // the sections after it are still found
  document.WriteString("B", "X", "again");

  EXPECT_EQ(document.Serialize(),
            "[A]\r\nOne=uno\r\nTwo=2\r\nThree=3\r\n\r\n"
            "[C]\r\nY=y\r\n\r\n"
            "[New]\r\nN=-5\r\n\r\n"
            "[B]\r\nX=again\r\n\r\n");
}

// UTF-16 bytes of `text`, mark included.
std::string Utf16(std::u16string_view text, bool big_endian) {
  // The byte order mark is U+FEFF in the chosen order, which is how a reader tells the two
  // variants apart.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // Shifting and masking keep the result independent of the machine's own byte order. A
    // character outside the basic plane arrives as two surrogate units, and each is split on its
    // own.
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST(IniDocumentTest, EncodingsRoundTripByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  // The samples already have the form Serialize produces: no spaces around "=", CRLF line ends and
  // an empty line after the section. Otherwise its tidying would break the byte comparison.
  const Case cases[] = {
      {"utf8", "[Pfad]\r\nOrdner=München € 😀\r\n\r\n", TextEncoding::kUtf8},
      {"utf8 with mark", "\xEF\xBB\xBF[Pfad]\r\nOrdner=München € 😀\r\n\r\n",
       TextEncoding::kUtf8Bom},
      {"utf16 le", Utf16(u"[Pfad]\r\nOrdner=München € 😀\r\n\r\n", false),
       TextEncoding::kUtf16LeBom},
      {"utf16 be", Utf16(u"[Pfad]\r\nOrdner=München € 😀\r\n\r\n", true), TextEncoding::kUtf16BeBom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IniDocument document = IniDocument::Parse(c.bytes);
    EXPECT_EQ(document.encoding(), c.encoding);
    // Values are UTF-8 in memory whatever the file's encoding. The three characters beyond ASCII
    // take two, three and four bytes there.
    EXPECT_EQ(document.ReadString("pfad", "ordner", ""), "München € 😀");
    EXPECT_EQ(document.Serialize(), c.bytes);
  }
}

// A line that is not UTF-8 reads as Windows-1252 and writes back as the bytes read while its
// pieces are unchanged: a folder name stays the folder it names.
TEST(IniDocumentTest, Windows1252PiecesAreWrittenBackAsReadUnlessChanged) {
  // In Windows-1252 the byte FC is ü, E9 is é and 80 is the euro sign. ISO 8859-1 has a control
  // character at 80, so this byte tells the two encodings apart.
  const std::string read =
      "[Pfad]\r\nOrdner = M\xFCnchen \x80\r\nAlt=caf\xE9\r\n[Caf\xE9]\r\nx=1\r\n";
  struct Case {
    const char* name;
    std::function<void(IniDocument&)> change;
    std::string written;
  } cases[] = {
      {"unchanged", [](IniDocument&) {},
       "[Pfad]\r\nOrdner=M\xFCnchen \x80\r\nAlt=caf\xE9\r\n\r\n[Caf\xE9]\r\nx=1\r\n\r\n"},
      {"one value changed, another key added",
       [](IniDocument& d) {
         // "Köln" was not among the values read, so it is written as UTF-8, with C3 B6 for ö, next
         // to lines that keep their old bytes.
         d.WriteString("Pfad", "Ordner", "Köln");
         // The key is new, but its text equals the value of `Alt`, so it gets the byte E9 as well:
         // the bytes read go with the text, not with the line.
         d.WriteString("Pfad", "Neu", "café");
       },
       "[Pfad]\r\nOrdner=K\xC3\xB6ln\r\nAlt=caf\xE9\r\nNeu=caf\xE9\r\n\r\n[Caf\xE9]\r\nx="
       "1\r\n\r\n"},
      {"section rewritten with the same values",
       [](IniDocument& d) {
         // The bytes read have to outlive the erased section, because writing the same value again
         // must bring back FC and 80.
         d.EraseSection("Pfad");
         d.WriteString("Pfad", "Ordner", "München €");
       },
       "[Caf\xE9]\r\nx=1\r\n\r\n[Pfad]\r\nOrdner=M\xFCnchen \x80\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument document = IniDocument::Parse(read);
    EXPECT_EQ(document.encoding(), TextEncoding::kWindows1252);
    EXPECT_EQ(document.ReadString("Pfad", "Ordner", ""), "München €");
    EXPECT_EQ(document.ReadString("Pfad", "Alt", ""), "café");
    c.change(document);
    EXPECT_EQ(document.Serialize(), c.written);
  }
}

// Reports of a file name its lines: every line counts, also the skipped ones, whatever the
// line ends and the encoding.
TEST(IniDocumentTest, LineNumbersCountTheFilesLines) {
  const std::u16string text =
      u"before=1\r\n"       // 1
      u"[A]\r\n"            // 2
      u"; comment\r\n"      // 3
      u"\r\n"               // 4
      u"One=1\n"            // 5
      u"one=again\r\n"      // 6
      u"  no equals  \r\n"  // 7
      u"[B]\n"              // 8
      u"Two=2\n"            // 9
      u"[a]\n"              // 10
      u"Three=3";           // 11
  // One byte per unit is valid UTF-8 only because the text is pure ASCII; other characters would
  // need a real conversion.
  std::string utf8;
  for (const char16_t unit : text) utf8 += static_cast<char>(unit);
  const IniDocument documents[] = {IniDocument::Parse(utf8),
                                   IniDocument::Parse(Utf16(text, /*big_endian=*/true))};
  for (const IniDocument& document : documents) {
    SCOPED_TRACE(static_cast<int>(document.encoding()));
    struct Case {
      const char* section;
      const char* key;
      int line;
    } cases[] = {
        {"A", "", 2},    {"a", "ONE", 5}, {"A", "Three", 11}, {"B", "", 8},
        {"B", "Two", 9}, {"B", "One", 0}, {"C", "", 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.key);
      EXPECT_EQ(document.LineNumber(c.section, c.key), c.line);
    }
    // Every line of a section is listed with its number: the key listed twice, the line
    // without "=" and the lines of the section's second header.
    std::vector<std::pair<std::string, int>> lines;
    for (const IniDocument::Line& line : document.sections().front().lines) {
      // A line without "=" carries its trimmed text in `value`; the parentheses keep it from
      // looking like a key.
      lines.emplace_back(line.has_key ? line.key : "(" + line.value + ")", line.number);
    }
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, int>>{
                         {"One", 5}, {"one", 6}, {"(no equals)", 7}, {"Three", 11}}));
  }
  IniDocument changed = IniDocument::Parse("[A]\nOne=1\n");
  changed.WriteString("A", "One", "uno");
  changed.WriteString("A", "New", "x");
  // Changing a value keeps the number of the line it was read from, while a key added in memory
  // has no line in the file and gives 0.
  EXPECT_EQ(changed.LineNumber("A", "One"), 2);
  EXPECT_EQ(changed.LineNumber("A", "New"), 0);
}

class IniDocumentFileTest : public ::testing::Test {
 protected:
  static mode_t Mode(const std::string& path) {
    // The `struct` keyword is needed because a function of the same name hides the type. Zeroing
    // it makes a failed call return mode 0 after the failure is recorded.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
    return st.st_mode & 07777;
  }

  TempDir dir_;
};

TEST_F(IniDocumentFileTest, MissingFileGivesEmptyDocumentAndNewFileIsPrivate) {
  const std::string path = dir_ / "new.ini";
  // A missing file is no error. The document still remembers the path, and UpdateFile later
  // creates the file there.
  IniDocument document = IniDocument::Load(path);
  EXPECT_EQ(document.path(), path);
  EXPECT_FALSE(document.SectionExists("S"));
  EXPECT_EQ(document.Serialize(), "");

  document.WriteString("S", "Key", "Wert");
  document.UpdateFile();
  EXPECT_EQ(ReadFile(path), "[S]\r\nKey=Wert\r\n\r\n");
  // Plain creation under the common umask 022 would give 0644, readable by everyone.
  EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(IniDocumentFileTest, UpdateKeepsEncodingAndMode) {
  const std::string path = dir_ / "old.ini";
  WriteFile(path, Utf16(u"[S]\r\nKey=alt\r\n", true));
  // Differs from the 0600 of a new file, so an update that recreated the file without carrying its
  // mode over would show.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);

  IniDocument document = IniDocument::Load(path);
  EXPECT_EQ(document.ReadString("S", "Key", ""), "alt");
  document.WriteString("S", "Key", "neu");
  EXPECT_EQ(ReadFile(path), Utf16(u"[S]\r\nKey=alt\r\n", true)) << "written before UpdateFile";
  document.UpdateFile();

  // The empty line after the section is new, since the whole document is serialized again; the
  // byte order and the mark stay.
  EXPECT_EQ(ReadFile(path), Utf16(u"[S]\r\nKey=neu\r\n\r\n", true));
  EXPECT_EQ(Mode(path), 0644u);
}

TEST_F(IniDocumentFileTest, UnreadableFileThrows) {
  EXPECT_THROW(IniDocument::Load(dir_.path()), FileError);
}

TEST_F(IniDocumentFileTest, AFileThatIsNoTextThrows) {
  const std::string path = dir_ / "damaged.ini";
  // The length is given because the text holds a NUL, at which a view made from the pointer alone
  // would end. The 30 bytes are 27 of text with its line ends and three more.
  WriteFile(path, std::string_view("[Verzeichnisse]\r\nAnzahl=1\r\n\0\x17\xff", 30));
  // Caught by hand because the failure inside the error is compared too, which EXPECT_THROW cannot
  // do.
  try {
    IniDocument::Load(path);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.failure(), Failure::System(EILSEQ, path));
  }
  // UTF-16 keeps a NUL in every other byte, and is text all the same.
  WriteFile(path, Utf16(u"[S]\r\nKey=Wert\r\n", false));
  EXPECT_EQ(IniDocument::Load(path).ReadString("S", "Key", ""), "Wert");
}

TEST(IniDocumentTest, WriteFloatWithFifteenDigitsAndLocaleSeparator) {
  struct Case {
    double value;
    char separator;
    const char* expected;
  };
  // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, and fifteen significant digits round it
  // to 0.3. The same limit shortens the large value, so it does not read back exactly. Very large
  // and very small numbers switch to an exponent, as with printf's %.15g.
  const Case cases[] = {
      {2.5, '.', "2.5"},
      {2.5, ',', "2,5"},
      {-42, ',', "-42"},
      {0.1 + 0.2, '.', "0.3"},
      {1.0 / 3, ',', "0,333333333333333"},
      {41987.5625, ',', "41987,5625"},
      {123456789012345678.0, '.', "1.23456789012346e+17"},
      {0.00001, ',', "1e-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Locale locale;
    locale.decimal_separator = c.separator;
    // Starts out empty, so WriteFloat also has to create the section and the key.
    IniDocument document;
    document.WriteFloat("S", "v", c.value, locale);
    EXPECT_EQ(document.ReadString("S", "v", ""), c.expected);
  }
}

}  // namespace
}  // namespace korvisto
