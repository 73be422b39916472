// What the last backup learned of its target's file system, [Target] of the default configuration
// file: a limitation of a target (no permission bits on a stick, say) is told in the first run
// that meets it, not in every run after, and `show` can name it.
//
// Limits holds words separated by blanks: "case", "controls", "trailing", "utf8", "chars=" with
// the refused characters as hexadecimal pairs (chars=3A3F), "nolinks", "nosymlinks", "nomodes",
// "noowners", "notimes", "notmpfile", "seconds"; a word it does not know is passed over.
#pragma once

#include <optional>
#include <string>

#include "core/platform/target_traits.h"

namespace korvisto {

struct KnownTarget {
  std::string folder;  // the target folder, as the job list names it
  TargetTraits traits;
};

// The traits as Limits keeps them, and back; ParseLimits of an empty text is a file system that
// holds everything (probed).
std::string LimitsText(const TargetTraits& traits);
TargetTraits ParseLimits(const std::string& limits);

// What `file` remembers; nullopt when it names no folder. Throws FileError when the file exists
// but cannot be read.
std::optional<KnownTarget> ReadKnownTarget(const std::string& file);

// Remembers `known` in `file`, which keeps its other sections and keys; writes nothing when the
// file already says so. Throws FileError.
void WriteKnownTarget(const std::string& file, const KnownTarget& known);

}  // namespace korvisto
