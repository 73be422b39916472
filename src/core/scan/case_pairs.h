// Names of one source folder that a target which does not tell case apart would store as one.
#pragma once

#include <string>
#include <vector>

#include "core/platform/file_system.h"
#include "core/scan/run_event.h"

namespace korvisto {

// Of the files and folders of `contents`, the listing of the folder `path` (ending in "/"), whose
// names fold to one (FoldCase), keeps the first by byte order and removes every other one,
// adding for each a kNameNotStored event to `events`, in listing order: path = the one removed
// (a folder without its trailing "/"), other = the one kept. Takes the names that `contents`
// holds, so a walk checks the files its mask chose; as masks compare ASCII letters without regard
// to case, both names of a pair match the same masks, but for letters beyond ASCII in a mask.
// Costs one hash set of the folder's folded names.
void LeaveOutCasePairs(const std::string& path, FolderContents& contents,
                       std::vector<RunEvent>& events);

}  // namespace korvisto
