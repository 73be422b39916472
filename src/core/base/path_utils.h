// Text helpers for paths and lists: trailing delimiters, folder parts, mask lists, trimming.
//
// Paths are byte strings and are never re-encoded. The pure helpers take a PathStyle so that
// examples written with Windows drive letters can be checked as they stand; the running program
// uses PathStyle::kPosix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvisto {

enum class PathStyle {
  kPosix,    // delimiter "/"
  kWindows,  // delimiter "\", drive letters with ":"
};

char PathDelimiter(PathStyle style);

// `path` with the style's delimiter appended unless it already ends in one; "" gives the lone
// delimiter.
std::string IncludeTrailingPathDelimiter(std::string_view path,
                                         PathStyle style = PathStyle::kPosix);

// The folder part of `path`: everything up to and including its last delimiter (in Windows
// style also a ":"); "" when there is none.
std::string ExtractFilePath(std::string_view path, PathStyle style = PathStyle::kPosix);

// The name part of `path`: everything after its last delimiter (in Windows style also a ":"); all
// of `path` when there is none. ExtractFilePath(path) + ExtractFileName(path) gives `path`.
std::string ExtractFileName(std::string_view path, PathStyle style = PathStyle::kPosix);

// The folder that holds the entry at the absolute POSIX path `path`: everything before its last
// delimiter, and "/" for an entry right below the root and for the root itself ("/a/b" gives
// "/a"; "/a" and "/" give "/"). A trailing delimiter counts as the last: "/a/b/" gives "/a/b". A
// path without a delimiter gives "/" too, so that a walk up from any path ends.
std::string ParentFolder(std::string_view path);

// The parts of `text` between ";" separators, empty parts kept ("a;;b" gives three parts, "a;"
// two); "" gives no parts at all. Parts are not trimmed.
std::vector<std::string> SplitAtSemicolons(std::string_view text);

// The names of the POSIX path `path` in order, without empty ones: "/a//b/" gives {"a", "b"}.
std::vector<std::string> PathNames(std::string_view path);

// `text` without leading and trailing blanks and control characters (bytes up to 0x20).
std::string Trim(std::string_view text);

// Whether `text` begins with `prefix`, compared byte for byte (case-sensitive).
bool StartsWith(std::string_view text, std::string_view prefix);

// Whether the POSIX path `path` is the folder `folder` or lies below it, as written (links are
// not looked at), a trailing delimiter on either aside: "/a/b" lies inside "/a" and "/a/", not
// inside "/ab"; every absolute path lies inside "/"; "" lies nowhere, and nothing inside it.
bool InsideFolder(std::string_view path, std::string_view folder);

// `path` with each run of POSIX delimiters ("//") as one: the path names the same place.
std::string WithSingleDelimiters(std::string_view path);

// The absolute POSIX path `path` as text alone can tell: runs of delimiters as one, "." parts
// dropped, and each ".." taking away the part before it (none above the root), so "/a//b/./c/.."
// gives "/a/b". A trailing delimiter stays. Links are not looked at: "x/.." is the folder
// holding x as written.
std::string LexicallyNormal(std::string_view path);

}  // namespace korvisto
