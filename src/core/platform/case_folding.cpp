#include "core/platform/case_folding.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <utility>

namespace korvisto {
namespace {

// The locale whose LC_CTYPE up-cases Unicode letters; (locale_t)0 where the system has none.
locale_t UpperCaseLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

char32_t UpperCase(char32_t character) {
  if (character < 0x80 || UpperCaseLocale() == locale_t{}) {
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
  }
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), UpperCaseLocale()));
}

// The character of the valid UTF-8 sequence at the start of `bytes` and its length; length 0
// when `bytes` does not start with one (a stray byte, an overlong form, a surrogate).
std::pair<char32_t, size_t> Decode(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t character = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, character = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, character = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, character = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (bytes.size() < length) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    character = (character << 6) | (byte(i) & 0x3F);
  }
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return {0, 0};
  }
  return {character, length};
}

void Encode(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  while (!name.empty()) {
    const auto [character, length] = Decode(name);
    if (length == 0 || character > 0xFFFF) {
      // A stray byte stands for itself; so does a character of two UTF-16 units.
      const size_t kept = length == 0 ? 1 : length;
      folded.append(name.substr(0, kept));
      name.remove_prefix(kept);
      continue;
    }
    const char32_t upper = UpperCase(character);
    // An up-case letter outside the plane would not fit the unit it replaces.
    Encode(upper <= 0xFFFF ? upper : character, folded);
    name.remove_prefix(length);
  }
  return folded;
}

}  // namespace korvisto
