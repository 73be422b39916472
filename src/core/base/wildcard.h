// File-name masks as job rows give them: "*" matches any run of characters, "?" one character
// (one UTF-8 sequence, or one byte of a name that is not valid UTF-8), other characters match
// themselves with ASCII letters compared without regard to case. "*.*" matches every name, also
// one without a dot. An empty mask matches nothing.
#pragma once

#include <string_view>

namespace korvisto {

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace korvisto
