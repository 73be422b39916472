// The word that a mistyped one was most likely meant to be, for "did you mean" hints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvisto::cli {

// The word of `known` nearest to `word` by edit distance (insertions, deletions, replacements
// and swaps of two neighbours each count one), when it is near enough to be meant: at most two
// edits, and fewer than half of the word's letters. The first of equally near words wins;
// nullopt when none is near enough.
std::optional<std::string> NearestWord(std::string_view word,
                                       const std::vector<std::string>& known);

}  // namespace korvisto::cli
