// Looks at the entries of a folder for what a past state of the backup is told by: each entry's
// kind from the listing alone, and the times that say when an entry came to be where it is.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/failure.h"
#include "core/platform/file_system.h"

namespace korvisto {

// An entry of a listed folder, by its name as it lies on disk.
struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;  // a link counts as a link
};

// A folder opened and listed: each entry with its kind as the listing gives it (an entry of a
// file system that gives none is looked at itself; one gone by then is left out), without "."
// and "..".
struct ListedFolder {
  OpenFolder folder;  // the folder, open while this lives (fd() -1 when it could not be opened)
  std::vector<ListedEntry> entries;
  // Why it could not be opened, or why its listing stopped (entries then holds what was read).
  Status failure = Status::Ok();
};

// Opens the folder `name` of the folder open at `parent_fd` (AT_FDCWD: `name` is a path) and
// lists it. With Links::kNoFollow a link at `name` itself is not followed: the open fails (ELOOP,
// or ENOTDIR, as the kernel has it); with kFollow it is.
ListedFolder ListFolder(int parent_fd, const std::string& name, Links links);

// When an entry came to be what it is, beside its kind, length and modification time.
struct EntryTimes {
  EntryKind kind = EntryKind::kOther;
  int64_t size = 0;
  timespec modified{};
  timespec changed{};            // the last change of its status: a name added or taken, its mode
  std::optional<timespec> born;  // its birth, where the file system records one
};

// The entry `name` of the folder open at `folder_fd` itself (a link is not followed): nullopt
// when there is none (ENOENT, ENOTDIR); fails when it cannot be looked at.
Result<std::optional<EntryTimes>> EntryTimesAt(int folder_fd, const std::string& name);

}  // namespace korvisto
