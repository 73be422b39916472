/*
 * Cuts, joins and compares path and list text by its bytes alone, without asking the file system.
 * The functions that split text walk from one separator to the next and treat the end of the text
 * as the last separator. InsideFolder rests on IncludeTrailingPathDelimiter and StartsWith, and
 * ExtractFileName on ExtractFilePath.
 */
#include "core/base/path_utils.h"

#include <algorithm>

namespace korvisto {

char PathDelimiter(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }

std::string IncludeTrailingPathDelimiter(std::string_view path, PathStyle style) {
  const char delimiter = PathDelimiter(style);
  std::string result(path);
  if (result.empty() || result.back() != delimiter) result.push_back(delimiter);
  return result;
}

std::string ExtractFilePath(std::string_view path, PathStyle style) {
  const std::string_view delimiters = style == PathStyle::kWindows ? "\\:" : "/";
  // In Windows style "C:a.txt" therefore splits into "C:" and "a.txt".
  const size_t last = path.find_last_of(delimiters);
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path, PathStyle style) {
  return std::string(path.substr(ExtractFilePath(path, style).size()));
}

std::string ParentFolder(std::string_view path) {
  const size_t last = path.rfind('/');
  if (last == 0 || last == std::string_view::npos) return "/";
  return std::string(path.substr(0, last));
}

std::vector<std::string> SplitAtSemicolons(std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    // For the last part `end` is npos, and substr cuts the overlong count at the end of the text.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Trim(std::string_view text) {
  // Without the cast, bytes from 0x80 on could be negative where char is signed, and UTF-8 letters
  // would be trimmed as blanks.
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter `text`, which then compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool InsideFolder(std::string_view path, std::string_view folder) {
  // Both sides get a delimiter, so "/ab/" does not begin with "/a/", while a folder still lies
  // inside itself.
  return !path.empty() && !folder.empty() &&
         StartsWith(IncludeTrailingPathDelimiter(path), IncludeTrailingPathDelimiter(folder));
}

std::string LexicallyNormal(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) normal += "/" + std::string(part);
  // `normal` is empty when no part is left, and the root then becomes a single "/".
  if (normal.empty() || path.ends_with('/') || path.ends_with("/.") || path.ends_with("/..")) {
    normal += "/";
  }
  return normal;
}

std::string WithSingleDelimiters(std::string_view path) {
  std::string result;
  result.reserve(path.size());
  for (const char c : path) {
    // The comparison is with the last character kept, so a run of any length shrinks to one.
    if (c != '/' || !result.ends_with('/')) result += c;
  }
  return result;
}

std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    // min turns npos into the text's length, so a last name without a delimiter behind it is taken
    // too.
    const size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) names.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

}  // namespace korvisto
