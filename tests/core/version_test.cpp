/*
 * Checks how a version becomes text and a number, how a server's version file is read back into
 * such a number, and which language code the locale variables give. The two number paths must
 * meet: VersionNumber and ParseServerVersion have to yield the identical double for one version.
 * Most tests walk a table of cases, with the input as the trace.
 */
#include "core/base/version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

TEST(Version, TextAndNumber) {
  struct Case {
    VersionInfo version;
    const char* text;
    std::optional<double> number;  // nullopt: no version
  } cases[] = {
      {{3, 5, 0, 120}, "3.5.0 Build: 120", 3.05},
      {{3, 12, 7, 0}, "3.12.7 Build: 0", 3.12},
      {{4, 2, 1, 300}, "4.2.1 Build: 300", 4.02},
      {{1, 0, 0, 1}, "1.0.0 Build: 1", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VersionText(c.version), c.text);
    // Minor counts in hundredths, so 3.5 gives 3.05 and 3.12 gives 3.12; release and build do not
    // enter the number.
    EXPECT_EQ(VersionNumber(c.version), c.number);
  }
}

TEST(Version, ProgramVersionIsTheProjectVersion) {
  const VersionInfo version = ProgramVersion();
  // Joined by hand because VersionText writes " Build: " where KORVISTO_VERSION has a dot.
  EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                std::to_string(version.release) + "." + std::to_string(version.build),
            KORVISTO_VERSION);
}

// The update check compares the two numbers exactly: every installed version must equal the
// number its version file holds.
TEST(Version, NumberEqualsTheVersionFileOfTheSameVersion) {
  for (int major = 0; major < 20; ++major) {
    for (int minor = 0; minor < 100; ++minor) {
      // The zero matters: "3,5" would read as 3.5, the number of minor 50, not 5.
      const std::string file =
          std::to_string(major) + (minor < 10 ? ",0" : ",") + std::to_string(minor) + "\r\n";
      ASSERT_EQ(VersionNumber({major, minor, 0, 0}), ParseServerVersion(file)) << file;
    }
  }
}

// The comma is the decimal separator and a point ends the run, so "3.05" gives 3.0. A run with two
// commas or no digit gives no version.
TEST(Version, ServerVersionIsTheLeadingRunOfDigitsAndCommas) {
  struct Case {
    const char* text;
    std::optional<double> number;  // nullopt: no version
  } cases[] = {
      {"3,05\r\n", 3.05},
      {"3,05", 3.05},
      {"3.05", 3.0},
      {"12,5 beta", 12.5},
      {"7", 7.0},
      {"3,", 3.0},
      {",5", 0.5},
      {"", std::nullopt},
      {"\r\n3,05", std::nullopt},
      {"v3,05", std::nullopt},
      {",", std::nullopt},
      {"3,0,5", std::nullopt},
      {"<html>404</html>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseServerVersion(c.text), c.number);
  }
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG; an empty value counts as unset. "dev" gives 2,
// so a bare "de" prefix is not enough.
TEST(Version, UserLanguageFollowsTheMessageLocale) {
  struct Case {
    std::optional<std::string> lc_all, lc_messages, lang;
    int language;
  } cases[] = {
      {std::nullopt, std::nullopt, "de_DE.UTF-8", 0},
      {std::nullopt, std::nullopt, "de", 0},
      {std::nullopt, std::nullopt, "de_AT@euro", 0},
      {std::nullopt, std::nullopt, "en_US.UTF-8", 1},
      {std::nullopt, std::nullopt, "fr_FR.UTF-8", 2},
      {std::nullopt, std::nullopt, "dev", 2},
      {std::nullopt, std::nullopt, "C", 2},
      {std::nullopt, std::nullopt, std::nullopt, 2},
      {std::nullopt, "en_GB.UTF-8", "de_DE.UTF-8", 1},
      {"de_CH.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", 0},
      {"", "", "de_DE.UTF-8", 0},
  };
  for (const Case& c : cases) {
    // The dash tells an unset variable from an empty one.
    SCOPED_TRACE(c.lc_all.value_or("-") + " " + c.lc_messages.value_or("-") + " " +
                 c.lang.value_or("-"));
    testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(UserLanguage(), c.language);
  }
}

}  // namespace
}  // namespace korvisto
