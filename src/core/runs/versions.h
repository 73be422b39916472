// Versions, the run step: the run folders of the versions folder (version_keeping.h tells what
// they hold), listed and pruned at the end of a backup.
#pragma once

#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/version_keeping.h"
#include "core/platform/failure.h"

namespace korvisto {

class Engine;

// A run folder of the versions folder.
struct RunFolder {
  std::string name;  // its stamp
  TDateTime start = 0;
};

// The run folders in `versions`, oldest first: folders themselves (not links to one) whose names
// are stamps. None when `versions` does not exist; fails when it cannot be read.
Result<std::vector<RunFolder>> ListRunFolders(const std::string& versions);

// The end of a backup that keeps versions: deletes every run folder of keeping.folder whose
// stamp lies more than keeping.days days before keeping.start (fewer than 1 count as 1, so the
// run's own folder always stays), with everything in it and without following links; in the
// run folders of earlier runs that stay, the leftovers of copies cut off (RemoveCopyLeftovers).
// Each deleted run folder is reported as kVersionsPruned, a failure (also one to list
// keeping.folder) as kError with its reason. Returns whether all went.
bool PruneVersions(Engine& engine, const VersionKeeping& keeping);

}  // namespace korvisto
