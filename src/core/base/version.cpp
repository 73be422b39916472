/*
 * Turns the version constants compiled into the program into display text and a comparable double,
 * reads such a double back from text, and picks a language code from the environment.
 * GetVersionText and GetVersionNumber feed ProgramVersion through the two formatters. Nothing here
 * keeps state.
 */
#include "core/base/version.h"

#include <charconv>
#include <cstdlib>

namespace korvisto {

VersionInfo ProgramVersion() {
  return {KORVISTO_VERSION_MAJOR, KORVISTO_VERSION_MINOR, KORVISTO_VERSION_RELEASE,
          KORVISTO_VERSION_BUILD};
}

std::string VersionText(const VersionInfo& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.release) + " Build: " + std::to_string(version.build);
}

double VersionNumber(const VersionInfo& version) {
  // major + minor / 100.0 rounds twice and misses the nearest double for 1.14 and others.
  return (version.major * 100.0 + version.minor) / 100.0;
}

std::string GetVersionText() { return VersionText(ProgramVersion()); }

double GetVersionNumber() { return VersionNumber(ProgramVersion()); }

int UserLanguage() {
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  // With no variable set the name is empty and, like "C", ends at 2.
  if (language == "de") return 0;
  if (language == "en") return 1;
  return 2;
}

std::optional<double> ParseServerVersion(std::string_view text) {
  // When the text holds nothing but digits and commas, the search gives npos and substr keeps the
  // whole text.
  std::string number(text.substr(0, text.find_first_not_of("0123456789,")));
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  // "1,2,3" becomes "1.2.3"; parsing stops at the second dot, short of the end, so it is refused.
  if (number.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace korvisto
