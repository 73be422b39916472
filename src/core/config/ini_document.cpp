/*
 * Holds an INI file as a list of sections, each a list of lines, with hash maps from lower-case
 * names to list positions for lookup. Parse fills these from decoded text; typed reads find a line
 * and convert its value or fall back to the default, and typed writes all end in WriteString.
 * Serialize walks the lists in order, and UpdateFile puts the result on disk. For Windows-1252
 * input, a side table maps decoded pieces to their original bytes, which Serialize uses in their
 * place. The maps hold positions, so they must change together with the lists.
 */
#include "core/config/ini_document.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/base/path_utils.h"
#include "core/config/file_error.h"
#include "core/platform/file_io.h"

namespace korvisto {
namespace {

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay intact.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Both index maps use this form of a name, so inserting and looking up must both go through it.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), AsciiLower);
  return lower;
}

// The whole text must be a number: "12a" and "" give nothing, while "-0x10" gives -16.
std::optional<int32_t> ParseInteger(std::string_view text) {
  const bool negative = text.starts_with('-');
  // The sign is taken off by hand because from_chars accepts no "+" and, for an unsigned type, no
  // "-".
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
    // Eight hexadecimal digits fill 32 bits, so the narrowing below loses nothing; a ninth digit
    // is refused even after leading zeros.
    if (text.size() > 8) return std::nullopt;
  }
  // Unsigned, so that a second sign does not parse.
  uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (base == 10 && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return std::nullopt;
  // Hexadecimal is a 32-bit pattern: 0xFFFFFFFF is -1.
  const auto bits = static_cast<uint32_t>(magnitude);
  // Negating as unsigned wraps instead of overflowing: 5 becomes 0xFFFFFFFB, which is -5, and
  // 0x80000000 stays the smallest integer.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// With "," as separator, "1,5" and "1.5" both give 1.5, but "1.234,5" becomes "1.234.5", stops at
// the second point and is refused: thousands separators are not understood.
std::optional<double> ParseFloat(std::string_view text, char decimal_separator) {
  std::string normalized(text);
  std::replace(normalized.begin(), normalized.end(), decimal_separator, '.');
  double value = 0;
  const char* last = normalized.data() + normalized.size();
  const auto [end, error] = std::from_chars(normalized.data(), last, value);
  // from_chars also reads "inf" and "nan", so finiteness is checked separately.
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

IniDocument IniDocument::Load(const std::string& path) {
  if (const Result<std::string> content = ReadWholeFile(path)) {
    // No text file holds a NUL character: such a file was damaged or is something else, and
    // reading the few lines in it that look like settings would pass that over in silence.
    if (DecodeText(*content).utf8.find('\0') != std::string::npos) {
      throw FileError(Failure::System(EILSEQ, path));
    }
    return Parse(*content, path);
  } else if (!IsSystemError(content.status(), ENOENT)) {
    throw FileError(content.failure());
  }
  IniDocument document;
  // The path is kept although there is no file yet, so that UpdateFile can create it.
  document.path_ = path;
  return document;
}

IniDocument IniDocument::Parse(std::string_view bytes, std::string path) {
  IniDocument document;
  document.path_ = std::move(path);
  DecodedText decoded = DecodeText(bytes);
  document.encoding_ = decoded.encoding;

  std::string_view text = decoded.utf8;
  // Without a mark both have the same lines: Windows-1252 decodes a line feed as itself.
  std::string_view raw = decoded.encoding == TextEncoding::kWindows1252 ? bytes : "";
  // Points into sections_, which may move when a section is added; each header line therefore sets
  // it anew.
  Section* section = nullptr;
  for (int number = 1; !text.empty(); ++number) {
    const size_t newline = text.find('\n');
    const std::string line = Trim(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    // The undecoded text advances in step with the decoded one, before any `continue` below; a
    // skipped step would pair later lines with the wrong bytes.
    if (!raw.empty()) {
      const size_t raw_newline = raw.find('\n');
      document.NoteReadBytes(line, Trim(raw.substr(0, raw_newline)));
      raw.remove_prefix(raw_newline == std::string_view::npos ? raw.size() : raw_newline + 1);
    }

    if (line.empty() || line.front() == ';') continue;
    // Checked before "=", so "[a=b]" is a header named "a=b", while "[a" without its closing
    // bracket is an ordinary line.
    if (line.front() == '[' && line.back() == ']') {
      const std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
      section = document.FindSection(name);
      if (section == nullptr) section = &document.AddSection(name, number);
      continue;
    }
    if (section == nullptr) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      // has_key is false, which keeps the line out of the key index and tells Serialize to write
      // it without "=".
      section->Add({{}, line, false, number});
    } else {
      // "a=b=c" gives the key "a" and the value "b=c".
      section->Add({Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), true, number});
    }
  }
  return document;
}

bool IniDocument::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    std::string_view default_value) const {
  const Line* line = FindKey(section, key);
  return std::string(line != nullptr ? line->value : default_value);
}

int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                 int32_t default_value) const {
  const Line* line = FindKey(section, key);
  if (line == nullptr) return default_value;
  return ParseInteger(line->value).value_or(default_value);
}

// Words such as "true" are no integers and give the default.
bool IniDocument::ReadBool(std::string_view section, std::string_view key,
                           bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

double IniDocument::ReadFloat(std::string_view section, std::string_view key, double default_value,
                              const Locale& locale) const {
  const Line* line = FindKey(section, key);
  if (line == nullptr) return default_value;
  return ParseFloat(line->value, locale.decimal_separator).value_or(default_value);
}

TDateTime IniDocument::ReadDate(std::string_view section, std::string_view key,
                                TDateTime default_value, const Locale& locale) const {
  const Line* line = FindKey(section, key);
  if (line == nullptr) return default_value;
  return ParseDate(line->value, locale).value_or(default_value);
}

// With a key listed twice, only the first line changes, the one that reads use; the later line is
// kept and written back. A changed line keeps its line number.
void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  Section* target = FindSection(section);
  if (target == nullptr) target = &AddSection(std::string(section), 0);
  if (Line* existing = target->Find(key)) {
    existing->value = value;
  } else {
    target->Add({std::string(key), std::string(value), true, 0});
  }
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniDocument::WriteFloat(std::string_view section, std::string_view key, double value,
                             const Locale& locale) {
  // Like "%.15g", but without the process locale's say in the separator.
  char buffer[32];
  // The longest result, such as "-1.23456789012345e-300", has 22 characters, so the buffer
  // suffices. Fifteen digits also hide rounding noise: 0.1 + 0.2 is written as 0.3.
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), '.', locale.decimal_separator);
  WriteString(section, key, text);
}

void IniDocument::WriteDate(std::string_view section, std::string_view key, TDateTime value) {
  WriteString(section, key, DateToIsoText(value));
}

void IniDocument::EraseSection(std::string_view section) {
  const auto found = section_index_.find(LowerCase(section));
  if (found == section_index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Every later section moves down one place, so the positions are rebuilt: erasing B from A, B, C
  // moves C from 2 to 1.
  section_index_.clear();
  for (size_t index = 0; index < sections_.size(); ++index) {
    section_index_.emplace(LowerCase(sections_[index].name), index);
  }
}

// For "Dir=ü" read with the single byte FC, the whole line and the value are noted, but not "Dir",
// whose bytes equal its text.
void IniDocument::NoteReadBytes(const std::string& line, const std::string& raw_line) {
  if (line == raw_line) return;
  // Trim, the brackets and the first "=" see only ASCII, which Windows-1252 keeps in place.
  const auto note = [this](std::string text, std::string bytes) {
    if (text != bytes) read_bytes_.emplace(std::move(text), std::move(bytes));
  };
  // The whole line is needed for lines without "=", which are stored undivided.
  note(line, raw_line);
  if (line.front() == '[' && line.back() == ']') {
    note(Trim(std::string_view(line).substr(1, line.size() - 2)),
         Trim(std::string_view(raw_line).substr(1, raw_line.size() - 2)));
    return;
  }
  const size_t equals = line.find('=');
  const size_t raw_equals = raw_line.find('=');
  if (equals == std::string::npos || raw_equals == std::string::npos) return;
  note(Trim(line.substr(0, equals)), Trim(raw_line.substr(0, raw_equals)));
  note(Trim(line.substr(equals + 1)), Trim(raw_line.substr(raw_equals + 1)));
}

// The lookup goes by text, not by place, so a value written later with the same text as one read
// gets the same bytes. The result may refer to the argument itself, which must outlive it.
const std::string& IniDocument::AsRead(const std::string& text) const {
  const auto found = read_bytes_.find(text);
  return found == read_bytes_.end() ? text : found->second;
}

// Comments and empty lines of the file read are gone, since Parse does not store them.
std::string IniDocument::Serialize() const {
  std::string text;
  for (const Section& section : sections_) {
    text += "[" + AsRead(section.name) + "]\r\n";
    for (const Line& line : section.lines) {
      text += line.has_key ? AsRead(line.key) + "=" + AsRead(line.value) : AsRead(line.value);
      text += "\r\n";
    }
    text += "\r\n";
  }
  return EncodeText(text, encoding_);
}

void IniDocument::UpdateFile() const {
  if (Status written = WriteFileAtomically(path_, Serialize()); !written.ok()) {
    throw FileError(written.failure());
  }
}

// Numbers refer to the file as it was read; neither changing a value nor UpdateFile renews them.
int IniDocument::LineNumber(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return 0;
  if (key.empty()) return found->number;
  const Line* line = FindKey(section, key);
  return line == nullptr ? 0 : line->number;
}

// The pointer is valid only until a section is added or erased.
IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  const auto found = section_index_.find(LowerCase(name));
  return found == section_index_.end() ? nullptr : &sections_[found->second];
}

// The caller must have made sure that the name is new, as emplace would leave an older index entry
// in place. Indexing comes first: size() is then the coming position, and `name` has not yet been
// moved from.
IniDocument::Section& IniDocument::AddSection(std::string name, int number) {
  section_index_.emplace(LowerCase(name), sections_.size());
  return sections_.emplace_back(Section{std::move(name), {}, {}, number});
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  return const_cast<IniDocument*>(this)->FindSection(name);
}

// A missing section and a missing key both give null, so readers need a single check.
const IniDocument::Line* IniDocument::FindKey(std::string_view section,
                                              std::string_view key) const {
  Section* found = const_cast<IniDocument*>(this)->FindSection(section);
  return found == nullptr ? nullptr : found->Find(key);
}

void IniDocument::Section::Add(Line line) {
  // try_emplace leaves an existing entry alone, which makes the first of two equal keys count. It
  // must run before push_back, while size() is the new line's position and the key is still there.
  if (line.has_key) first_line.try_emplace(LowerCase(line.key), lines.size());
  lines.push_back(std::move(line));
}

// The pointer is valid only until the next Add, which may move the lines.
IniDocument::Line* IniDocument::Section::Find(std::string_view key) {
  const auto found = first_line.find(LowerCase(key));
  return found == first_line.end() ? nullptr : &lines[found->second];
}

}  // namespace korvisto
