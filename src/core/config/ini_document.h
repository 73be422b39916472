// A whole-file INI document: read at once, changed in memory, written back whole.
//
// Text rules:
// - Reading: lines are trimmed; empty lines and lines beginning with ";" are skipped; "[name]"
//   opens a section (name trimmed); inside a section a line with "=" is split at the first "="
//   and key and value are trimmed; other lines inside a section are kept as they stand and
//   written back; lines before the first section are ignored. A section that appears twice is
//   merged into the first. Section and key names match without regard to ASCII case; with a
//   key listed twice, the first counts.
// - A missing key reads as the caller's default; a key with an empty value reads as "".
// - Writing: sections in the order of the file, new ones appended; "[name]", one "key=value"
//   line per key in order, then an empty line; every line ends with CR LF. An existing key
//   keeps its place; a new key is appended to its section.
// - Encoding: kept as read (text_encoding.h); a file without a mark is written as UTF-8. A
//   section name, key or value of a line that was read as Windows-1252 (no mark, not valid UTF-8)
//   is written back as the very bytes read while it is unchanged: such bytes are most often a
//   folder name in another encoding, and re-encoding it would name another folder.
//
// Nothing reaches the disk before UpdateFile, which replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/base/text_encoding.h"

namespace korvisto {

class IniDocument {
 public:
  // An empty document that UpdateFile would write to `path`.
  IniDocument() = default;

  // Reads the file at `path`; a missing file gives an empty document. Throws FileError when the
  // file exists but cannot be read, and FileError with EILSEQ when it is no text: its content,
  // decoded, holds a NUL character.
  static IniDocument Load(const std::string& path);

  // Parses `bytes` as the content of a file at `path` (which is not read).
  static IniDocument Parse(std::string_view bytes, std::string path = {});

  const std::string& path() const { return path_; }
  TextEncoding encoding() const { return encoding_; }

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // Decimal, or hexadecimal after "0x"/"0X", with an optional sign; anything else, or a number
  // outside 32 bits, gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const;
  // An integer; any value other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;
  // A decimal number with the locale's decimal separator (a "." is accepted as well).
  double ReadFloat(std::string_view section, std::string_view key, double default_value,
                   const Locale& locale) const;
  // A date as ParseDate reads it; empty or unreadable gives the default.
  TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime default_value,
                     const Locale& locale) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Up to 15 significant digits, in exponent form only for very large or small numbers, with
  // the locale's decimal separator.
  void WriteFloat(std::string_view section, std::string_view key, double value,
                  const Locale& locale);
  // The date part only, as ISO 8601.
  void WriteDate(std::string_view section, std::string_view key, TDateTime value);

  void EraseSection(std::string_view section);

  // The whole document as file content, in its encoding.
  std::string Serialize() const;

  // Replaces the file at path() atomically with Serialize(). Throws FileError.
  void UpdateFile() const;

  // The document as read, for reports that name the lines of the file: each section with the
  // line of its first header, then its lines in order (also keys listed twice, and lines
  // without "="). Line numbers count the file's lines from 1; 0 marks a section or key added since.
  struct Line {
    std::string key;  // empty for a line without "=", kept verbatim in `value`
    std::string value;
    bool has_key = false;
    int number = 0;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    // Lower-case key -> index of its first line, so that long job lists load in linear time.
    std::unordered_map<std::string, size_t> first_line;
    int number = 0;

    void Add(Line line);
    Line* Find(std::string_view key);
  };
  const std::vector<Section>& sections() const { return sections_; }

  // The line number of the key that a lookup of `key` in `section` finds, or of the section's
  // header when `key` is empty; 0 when there is none or it was added since.
  int LineNumber(std::string_view section, std::string_view key = {}) const;

 private:
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  // `number` is the line of its header in the file read, 0 for a section added since.
  Section& AddSection(std::string name, int number);
  const Line* FindKey(std::string_view section, std::string_view key) const;
  // Notes the bytes of the pieces of `raw_line`, a line read as Windows-1252 as `line`.
  void NoteReadBytes(const std::string& line, const std::string& raw_line);
  // `text`, or the bytes it was read from (read_bytes_).
  const std::string& AsRead(const std::string& text) const;

  std::string path_;
  TextEncoding encoding_ = TextEncoding::kUtf8;
  std::vector<Section> sections_;
  // The text of each section name, key and value of a line read as Windows-1252 -> its bytes in
  // the file, where the two differ.
  std::unordered_map<std::string, std::string> read_bytes_;
  // Lower-case section name -> index in sections_, so that many sections load in linear time.
  std::unordered_map<std::string, size_t> section_index_;
};

}  // namespace korvisto
