/*
 * Turns file system traits into a line of words and back, and keeps that line beside the target
 * folder in a configuration file. Writing goes through LimitsText and reading through ParseLimits,
 * so a word added to one needs its counterpart in the other. A word stands for a departure from
 * the unrestricted case, which is why an unrestricted target gives an empty text.
 */
#include "core/config/known_target.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "core/config/config_schema.h"
#include "core/config/ini_document.h"

namespace korvisto {
namespace {

constexpr std::string_view kChars = "chars=";

}  // namespace

std::string LimitsText(const TargetTraits& traits) {
  std::string text;
  const auto add = [&text](bool limited, std::string_view word) {
    if (limited) text.append(text.empty() ? "" : " ").append(word);
  };
  const NameRules& names = traits.names;
  add(names.case_insensitive, "case");
  add(names.refuses_controls, "controls");
  add(names.refuses_trailing, "trailing");
  add(names.needs_utf8, "utf8");
  if (!names.refused_characters.empty()) {
    std::string chars(kChars);
    for (const char c : names.refused_characters) {
      // Two digits and the terminating null. The cast to unsigned char keeps a byte above 7F from
      // being sign-extended into more digits than fit.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
      chars += hex;
    }
    add(true, chars);
  }
  add(!traits.hard_links, "nolinks");
  add(!traits.symlinks, "nosymlinks");
  add(!traits.permissions, "nomodes");
  add(!traits.owners, "noowners");
  add(!traits.times.kept, "notimes");
  add(!traits.unnamed_files, "notmpfile");
  // Tested together with kept, so "notimes" and "seconds" are not both written.
  add(traits.times.kept && traits.times.nanoseconds >= 1'000'000'000, "seconds");
  return text;
}

TargetTraits ParseLimits(const std::string& limits) {
  TargetTraits traits;
  // Set for an empty text too: no words means a target without limits, not an unknown one.
  traits.probed = true;
  std::istringstream words(limits);
  std::string word;
  while (words >> word) {
    NameRules& names = traits.names;
    if (word == "case") names.case_insensitive = true;
    if (word == "controls") names.refuses_controls = true;
    if (word == "trailing") names.refuses_trailing = true;
    if (word == "utf8") names.needs_utf8 = true;
    if (word == "nolinks") traits.hard_links = false;
    if (word == "nosymlinks") traits.symlinks = false;
    if (word == "nomodes") traits.permissions = false;
    if (word == "noowners") traits.owners = false;
    if (word == "notimes") traits.times.kept = false;
    if (word == "notmpfile") traits.unnamed_files = false;
    if (word == "seconds") traits.times.nanoseconds = 1'000'000'000;
    if (word.starts_with(kChars)) {
      // For "chars=3A3F" i takes 6 and 8, giving the pairs 3A and 3F; a single digit left over at
      // the end is ignored.
      for (size_t i = kChars.size(); i + 1 < word.size(); i += 2) {
        unsigned value = 0;
        const char* begin = word.data() + i;
        // from_chars stops at the first character that is no hexadecimal digit, so a pair such as
        // "3G" ends early and is skipped while later pairs still count.
        if (std::from_chars(begin, begin + 2, value, 16).ptr != begin + 2) continue;
        const char c = static_cast<char>(value);
        // An edited file can thus add no character outside the reserved set, such as a letter or
        // "/".
        if (kWindowsReservedCharacters.find(c) != std::string_view::npos) {
          names.refused_characters += c;
        }
      }
    }
  }
  return traits;
}

std::optional<KnownTarget> ReadKnownTarget(const std::string& file) {
  const IniDocument ini = IniDocument::Load(file);
  namespace t = schema::target;
  const std::string folder = ini.ReadString(t::kSection, t::kFolder, "");
  if (folder.empty()) return std::nullopt;
  return KnownTarget{folder, ParseLimits(ini.ReadString(t::kSection, t::kLimits, ""))};
}

void WriteKnownTarget(const std::string& file, const KnownTarget& known) {
  IniDocument ini = IniDocument::Load(file);
  namespace t = schema::target;
  const std::string limits = LimitsText(known.traits);
  // Missing keys read as "", so an empty folder without limits would match a file that has no such
  // section; the SectionExists test makes that case write.
  if (ini.ReadString(t::kSection, t::kFolder, "") == known.folder &&
      ini.ReadString(t::kSection, t::kLimits, "") == limits && ini.SectionExists(t::kSection)) {
    return;
  }
  ini.WriteString(t::kSection, t::kFolder, known.folder);
  ini.WriteString(t::kSection, t::kLimits, limits);
  ini.UpdateFile();
}

}  // namespace korvisto
