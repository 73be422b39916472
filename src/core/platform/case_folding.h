// How a file system that sees names differing only in case as one name compares them.
//
// exFAT, FAT, NTFS and SMB shares keep names in UTF-16 and compare them by an up-case table: each
// UTF-16 unit is replaced by its simple upper-case letter of Unicode, so "ä" is "Ä" and "ß" stays
// "ß" (no "SS"), and characters beyond the Basic Multilingual Plane, which take two units, are
// compared as they are.
#pragma once

#include <string>
#include <string_view>

namespace korvisto {

// `name` as such a file system compares it: each UTF-8 character of the Basic Multilingual Plane
// up-cased by the C library's "C.UTF-8" locale (towupper_l), loaded once per process; every other
// character, and every byte that is not part of a valid UTF-8 sequence, as it is. Two names are
// one on such a file system when their FoldCase texts are equal. Where "C.UTF-8" is missing, only
// ASCII letters are up-cased.
std::string FoldCase(std::string_view name);

}  // namespace korvisto
