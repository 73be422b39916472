#include "core/base/stored_names.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace korvisto {
namespace {

// U+201B, the quote.
constexpr std::string_view kQuote = "\xE2\x80\x9B";

// What StoredName makes of one character of a name.
enum class Piece {
  kPlain,         // itself
  kMapped,        // a refused ASCII character: its look-alike
  kQuoted,        // a look-alike of the name, or a byte that is not UTF-8: the quote and it
  kLiteralQuote,  // a quote of the name: itself, quoted where what follows would read as quoted
};

uint8_t Byte(std::string_view text, size_t i) { return static_cast<uint8_t>(text[i]); }

// The look-alike of the ASCII character `c` that StoredName puts in its place: the full-width
// form for the printable ones ("." too), the control picture for controls and " ".
void AppendLookAlike(std::string& out, char c) {
  const auto code = static_cast<uint8_t>(c);
  if (code <= 0x20) {
    out += {'\xE2', '\x90', static_cast<char>(0x80 + code)};
    return;
  }
  const unsigned wide = code - 0x20u;  // U+FF00 + wide
  out += {'\xEF', static_cast<char>(0xBC + (wide >> 6)), static_cast<char>(0x80 + (wide & 0x3F))};
}

// The ASCII character that the look-alike at `i` of `text` stands for under `rules`, or 0 when
// there is none there that the rules produce (． and ␠ only as the last character).
char LookAlikeAt(std::string_view text, size_t i, const NameRules& rules) {
  if (i + 3 > text.size()) return 0;
  const bool last = i + 3 == text.size();
  const uint8_t b0 = Byte(text, i), b1 = Byte(text, i + 1), b2 = Byte(text, i + 2);
  if (b2 < 0x80 || b2 > 0xBF) return 0;
  if (b0 == 0xEF && (b1 == 0xBC || b1 == 0xBD)) {
    const char c = static_cast<char>(0x20 + (((b1 - 0xBC) << 6) | (b2 - 0x80)));
    if (rules.refused_characters.find(c) != std::string::npos) return c;
    return c == '.' && last && rules.refuses_trailing ? c : 0;
  }
  if (b0 == 0xE2 && b1 == 0x90 && b2 >= 0x81 && b2 <= 0xA0) {
    const char c = static_cast<char>(b2 - 0x80);
    if (c != ' ') return rules.refuses_controls ? c : 0;
    return last && rules.refuses_trailing ? c : 0;
  }
  return 0;
}

// The length of the valid UTF-8 sequence at `i` of `text` (no overlong forms, no surrogates,
// nothing past U+10FFFF); 0 when none starts there.
size_t Utf8LengthAt(std::string_view text, size_t i) {
  const uint8_t lead = Byte(text, i);
  if (lead < 0x80) return 1;
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const uint8_t byte = Byte(text, i + k);
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte that two upper-case hex digits at `i` of `text` give when the rules need UTF-8 and
// it is one that StoredName writes so (80 and up); -1 otherwise.
int HexByteAt(std::string_view text, size_t i, const NameRules& rules) {
  if (!rules.needs_utf8 || i + 2 > text.size()) return -1;
  const int high = HexDigit(text[i]);
  const int low = HexDigit(text[i + 1]);
  if (high < 0 || low < 0 || high < 8) return -1;
  return high * 16 + low;
}

// The piece of `name` at `i` and, in `length`, how many bytes of the name it takes.
Piece PieceAt(std::string_view name, size_t i, const NameRules& rules, size_t& length) {
  const uint8_t byte = Byte(name, i);
  length = 1;
  if (byte < 0x80) {
    const char c = name[i];
    const bool refused = (byte < 0x20 && rules.refuses_controls) ||
                         rules.refused_characters.find(c) != std::string::npos ||
                         ((c == '.' || c == ' ') && i + 1 == name.size() && rules.refuses_trailing);
    return refused && byte != 0 ? Piece::kMapped : Piece::kPlain;
  }
  if (name.substr(i, kQuote.size()) == kQuote) {
    length = kQuote.size();
    return Piece::kLiteralQuote;
  }
  if (LookAlikeAt(name, i, rules) != 0) {
    length = 3;
    return Piece::kQuoted;
  }
  const size_t valid = Utf8LengthAt(name, i);
  if (valid == 0) return rules.needs_utf8 ? Piece::kQuoted : Piece::kPlain;
  length = valid;
  return Piece::kPlain;
}

// Whether the quote of the name at `i` is stored quoted: what is stored after it would else be
// read as quoted by it.
bool QuoteIsQuoted(std::string_view name, size_t i, const NameRules& rules) {
  const size_t next = i + kQuote.size();
  if (next >= name.size()) return false;
  size_t length;
  return PieceAt(name, next, rules, length) != Piece::kPlain || HexByteAt(name, next, rules) >= 0;
}

}  // namespace

bool NeedsStoredName(std::string_view name, const NameRules& rules) {
  if (!rules.RefusesSome()) return false;
  size_t length;
  for (size_t i = 0; i < name.size(); i += length) {
    const Piece piece = PieceAt(name, i, rules, length);
    if (piece == Piece::kPlain) continue;
    if (piece != Piece::kLiteralQuote || QuoteIsQuoted(name, i, rules)) return true;
  }
  return false;
}

std::string StoredName(std::string_view name, const NameRules& rules) {
  if (!rules.RefusesSome()) return std::string(name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string stored;
  stored.reserve(name.size() + 8);
  size_t length;
  for (size_t i = 0; i < name.size(); i += length) {
    switch (PieceAt(name, i, rules, length)) {
      case Piece::kPlain:
        stored += name.substr(i, length);
        break;
      case Piece::kMapped:
        AppendLookAlike(stored, name[i]);
        break;
      case Piece::kQuoted:
        stored += kQuote;
        if (length == 1) {
          stored += {kHex[Byte(name, i) >> 4], kHex[Byte(name, i) & 0x0F]};
        } else {
          stored += name.substr(i, length);
        }
        break;
      case Piece::kLiteralQuote:
        if (QuoteIsQuoted(name, i, rules)) stored += kQuote;
        stored += kQuote;
        break;
    }
  }
  return stored;
}

std::string SourceName(std::string_view stored, const NameRules& rules) {
  if (!rules.RefusesSome()) return std::string(stored);
  std::string name;
  name.reserve(stored.size());
  size_t i = 0;
  while (i < stored.size()) {
    if (stored.substr(i, kQuote.size()) == kQuote) {
      const size_t next = i + kQuote.size();
      if (stored.substr(next, kQuote.size()) == kQuote || LookAlikeAt(stored, next, rules) != 0) {
        name += stored.substr(next, 3);
        i = next + 3;
      } else if (const int byte = HexByteAt(stored, next, rules); byte >= 0) {
        name += static_cast<char>(byte);
        i = next + 2;
      } else {
        name += kQuote;
        i = next;
      }
    } else if (const char c = LookAlikeAt(stored, i, rules); c != 0) {
      name += c;
      i += 3;
    } else {
      name += stored[i++];
    }
  }
  return name;
}

bool IsStoredName(std::string_view stored, const NameRules& rules) {
  return StoredName(SourceName(stored, rules), rules) == stored;
}

StoredTree::StoredTree(std::string base, NameRules rules)
    : base_(std::move(base)), rules_(std::move(rules)), maps_(rules_.RefusesSome()) {}

const std::string& StoredTree::StoredPath(const std::string& path, std::string& scratch) const {
  if (!maps_ || !path.starts_with(base_)) return path;
  const std::string_view below = std::string_view(path).substr(base_.size());
  bool mapped = false;
  for (size_t start = 0; start <= below.size() && !mapped;) {
    const size_t end = std::min(below.find('/', start), below.size());
    mapped = NeedsStoredName(below.substr(start, end - start), rules_);
    start = end + 1;
  }
  if (!mapped) return path;
  scratch.assign(base_);
  for (size_t start = 0; start <= below.size();) {
    const size_t end = std::min(below.find('/', start), below.size());
    scratch += StoredName(below.substr(start, end - start), rules_);
    if (end < below.size()) scratch += '/';
    start = end + 1;
  }
  return scratch;
}

const StoredTree* StoredTrees::Of(std::string_view path) const {
  for (const StoredTree& tree : trees_) {
    if (path.starts_with(tree.base())) return &tree;
  }
  return nullptr;
}

const std::string& StoredTrees::StoredPath(const std::string& path, std::string& scratch) const {
  const StoredTree* tree = Of(path);
  return tree == nullptr ? path : tree->StoredPath(path, scratch);
}

}  // namespace korvisto
