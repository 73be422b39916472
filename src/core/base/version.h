// The program's version, the number compared with the one on the update server, and the
// language of the user's texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvisto {

struct VersionInfo {
  int major, minor, release, build;
};

// The version the program was built with (the project version: major.minor.release.build).
VersionInfo ProgramVersion();

// "3.5.0 Build: 120" for 3.5.0.120.
std::string VersionText(const VersionInfo& version);
// major + minor / 100 (3.05 for 3.5, 3.12 for 3.12), rounded once, so that it equals the number
// read from the text "3,05".
double VersionNumber(const VersionInfo& version);

// VersionText and VersionNumber of ProgramVersion().
std::string GetVersionText();
double GetVersionNumber();

// The language of the user's messages from LC_ALL, else LC_MESSAGES, else LANG (the first that
// is set and not empty): 0 for German ("de", "de_AT.UTF-8"), 1 for English, 2 for any other.
int UserLanguage();

// The version number at the start of a version file: the longest leading run of digits and
// commas, read with the comma as decimal separator whatever the locale ("3,05\r\n" is 3.05,
// "3.05" is 3). nullopt when the run is empty or not a number: the file holds no version.
std::optional<double> ParseServerVersion(std::string_view text);

}  // namespace korvisto
