#include "core/base/wildcard.h"

#include <cstddef>

namespace korvisto {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence starting at name[pos], or 1 when there is none.
size_t CharLength(std::string_view name, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(name[pos + i]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned char second_min = 0x80, second_max = 0xBF;  // bounds exclude overlongs and surrogates
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return 1;
  }
  if (name.size() - pos < length || byte(1) < second_min || byte(1) > second_max) return 1;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 1;
  }
  return length;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty()) return false;
  if (mask == "*.*") return true;
  // Greedy matching that, on a mismatch, lets the last "*" swallow one more character and
  // retries from there; earlier stars never need revisiting.
  size_t n = 0, m = 0;
  size_t star_m = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star_m = ++m;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      n += CharLength(name, n);
      ++m;
    } else if (m < mask.size() && FoldAscii(mask[m]) == FoldAscii(name[n])) {
      ++n;
      ++m;
    } else if (star_m != std::string_view::npos) {
      // Whole characters only, so that a "?" after the star never starts inside a sequence.
      star_n += CharLength(name, star_n);
      n = star_n;
      m = star_m;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace korvisto
