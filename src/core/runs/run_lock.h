// One run per target folder at a time: a backup, restore, compare or clean that another run of
// the same user (the window program or korvisto-cli) is doing on the same target folder would
// read copies half replaced and write over the other's work.
#pragma once

#include <optional>
#include <string>

#include "core/platform/failure.h"

namespace korvisto {

// Where the per-user runtime folders of the system lie, each named after its user's id.
inline constexpr const char* kUserRuntimeFolders = "/run/user/";

// The lock file of the target folder `target_folder`, the same for every process of the user,
// whatever its environment (a desktop session's XDG_RUNTIME_DIR is missing in cron): in the
// user's runtime folder `user_runtime_folders` + the user id + "/korvisto/" when that runtime
// folder exists, else in the program's per-user folder (AppDataFolder); the korvisto folder is
// created owner-only when missing; never inside the backup. Its name comes from the folder's
// real path once it exists, and before that from its normalised path (NormalisedPath), so that
// two ways of writing one folder share one lock. Fails as the last folder that could not be made.
Result<std::string> RunLockFile(const std::string& target_folder,
                                const std::string& user_runtime_folders = kUserRuntimeFolders);

// `path` as one folder is named whatever way it is written: its real path when it exists; else
// the real path of its deepest existing folder followed by the rest, without "." parts, empty
// parts and trailing delimiters.
std::string NormalisedPath(const std::string& path);

}  // namespace korvisto
