// One run per target folder at a time: a backup, restore, compare or clean that another run of
// the same user (the window program or korvisto-cli) is doing on the same target folder would
// read copies half replaced and write over the other's work.
#pragma once

#include <optional>
#include <string>

namespace korvisto {

// The lock file of the target folder `target_folder`: in the per-user runtime folder
// ($XDG_RUNTIME_DIR/korvisto/), else in the program's per-user folder (AppDataFolder), which is
// created owner-only when missing; never inside the backup. Its name comes from the folder's
// real path (links resolved; the path as written when it does not exist yet), so that two ways
// of writing one folder share one lock. nullopt when neither folder can be made.
std::optional<std::string> RunLockFile(const std::string& target_folder);

}  // namespace korvisto
