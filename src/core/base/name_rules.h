// Which names a file system refuses to store as they are: the rules that ProbeTarget
// (platform/target_traits.h) learns of a target, and that stored_names.h maps names by.
#pragma once

#include <string>
#include <string_view>

namespace korvisto {

// The characters of a name that Windows file systems refuse, besides control characters.
inline constexpr std::string_view kWindowsReservedCharacters = "\"*:<>?\\|";

// Which names a file system refuses to store as they are.
struct NameRules {
  std::string refused_characters;  // those of kWindowsReservedCharacters it refuses
  bool refuses_controls = false;   // bytes 1 to 31
  bool refuses_trailing = false;   // a name ending in "." or " "
  bool needs_utf8 = false;         // a name must be valid UTF-8
  bool case_insensitive = false;   // names that differ only in case are one name

  // Whether some name of bytes but "/" and NUL cannot be stored as it is.
  bool RefusesSome() const {
    return !refused_characters.empty() || refuses_controls || refuses_trailing || needs_utf8;
  }
  bool operator==(const NameRules&) const = default;
};

}  // namespace korvisto
