// Versions, the rule (runs/versions.h holds the run step): the backup files that a backup replaces
// or a clean deletes, kept in a folder of their own, one folder per run named after the run's
// start, for a number of days.
//
// VERSIONS/2026-05-17_134509/home/anna/a.txt is the copy of /home/anna/a.txt that the run
// started at that moment replaced or deleted: below the run folder each file keeps its path
// below the target folder. The versions folder holds nothing else that the program touches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/date_time.h"
#include "core/config/job_list.h"
#include "core/config/settings.h"

namespace korvisto {

// Where and for how long a run keeps versions.
struct VersionKeeping {
  std::string folder;   // the versions folder, absolute
  int32_t days = 0;     // run folders older than this are deleted at the end of a backup
  TDateTime start = 0;  // the run's start: the name of its folder
};

// The versions folder that the typed text `folder` names: blank ("" for versions off), a
// leading "~/" standing for the home folder `home` as in job rows, else as typed (trimmed).
std::string VersionsFolderPath(const std::string& folder, const std::string& home);

// The keeping that `settings` ask for in a run started at `start`, the folder as
// VersionsFolderPath gives it with `home`; nullopt when the versions folder is blank (versions
// are off).
std::optional<VersionKeeping> VersionKeepingOf(const Settings& settings, TDateTime start,
                                               const std::string& home);

// The name of the folder of a run started at `start`: YYYY-MM-DD_HHMMSS, local time.
std::string RunStamp(TDateTime start);

// The start that a run folder's name stands for; nullopt for any name that RunStamp cannot give
// (only such folders are ever pruned).
std::optional<TDateTime> ParseRunStamp(std::string_view name);

// Why `folder` (as typed, see VersionsFolderPath) cannot be the versions folder of the
// configuration `jobs`, or nullopt when it can (a blank folder, versions off, always can): it is
// no absolute path; it lies inside (or is) the
// folder of an included job row, not below an excluded one, so that backups would copy the
// kept files; or it lies inside (or is) the target folder, where the mirror of every job folder
// lies and whose scans for restore and clean would take kept files for backed-up ones. Paths
// are compared as written and, where both exist, with their links resolved. `home` stands for
// "~/" in job rows.
std::optional<std::string> VersionsFolderProblem(const std::string& folder, const JobList& jobs,
                                                 const std::string& home);

}  // namespace korvisto
