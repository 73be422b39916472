/*
 * Scores each known word against the typed one with a full edit-distance table and keeps the
 * closest within a limit set by the typed word's length.
 */
#include "cli/nearest_word.h"

#include <algorithm>

namespace korvisto::cli {
namespace {

// The optimal string alignment distance of `a` and `b`.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + replace});
      // A swap builds on the cell before both letters, so "ab" to "ba" costs 1 instead of two
      // replacements.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestWord(std::string_view word,
                                       const std::vector<std::string>& known) {
  std::optional<std::string> nearest;
  // Without this return, size() - 1 below would wrap around.
  if (word.empty()) return nearest;
  // Counted in bytes: 1 or 2 allow no edit, 3 or 4 allow one, 5 or more allow two.
  size_t best = std::min<size_t>(2, (word.size() - 1) / 2);
  for (const std::string& candidate : known) {
    const size_t distance = EditDistance(word, candidate);
    // The strict comparison keeps the earlier of two equally near words, which `best` alone would
    // let through.
    if (distance <= best && (!nearest || distance < EditDistance(word, *nearest))) {
      nearest = candidate;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace korvisto::cli
