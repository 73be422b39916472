// The per-user paths that the program works with, computed once at start.
#pragma once

#include <string>
#include <string_view>

namespace korvisto {

// The name of the program in its per-user paths: the same for the window program and the
// command-line program, so both work on the same files.
inline constexpr std::string_view kProgramName = "korvisto";

struct UserPaths {
  std::string AppDataFolder;    // <config home>/Tandrel/<program>/
  std::string ConfigFileName;   // AppDataFolder + <program>.ini
  std::string DocumentsFolder;  // the user's documents folder, with a trailing "/"
};

enum class FolderCreation { kCreateMissing, kLeaveMissing };

// Computes the paths for `program_name`; with kCreateMissing, creates AppDataFolder with its
// parents when it is missing (a failure shows later, at the first write). Without a known home
// folder AppDataFolder is /Tandrel/<program>/.
UserPaths InitUserPaths(std::string_view program_name = kProgramName,
                        FolderCreation creation = FolderCreation::kCreateMissing);

}  // namespace korvisto
