/*
 * Decides where replaced backup files are kept, names the run folders and judges whether a chosen
 * versions folder suits the job list. The typed folder passes through VersionsFolderPath both for
 * a run and for the check, so both see the same path. RunStamp and ParseRunStamp are inverses, and
 * parsing relies on formatting to confirm its result.
 */
#include "core/config/version_keeping.h"

#include <algorithm>
#include <cstdio>

#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

// YYYY-MM-DD_HHMMSS
constexpr size_t kStampLength = 17;

// InsideFolder as written, or with the links of both resolved: a versions folder that is not
// made yet may lie below a link.
bool InsideResolved(const std::string& path, const std::string& folder) {
  return InsideFolder(path, folder) || InsideFolder(ResolvedPath(path), ResolvedPath(folder));
}

// The folder of each job row that is included (`excluded` false) or excluded.
std::vector<std::string> RowFolders(const JobList& jobs, const std::string& home, bool excluded) {
  std::vector<std::string> folders;
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const bool row_excluded =
        Trim(jobs.Cell(kExcludeColumn, row)) == schema::verzeichnisse::kAusschlussYes;
    // A cell that names no absolute folder is left out, as there is no path to compare with.
    const std::optional<std::string> folder = JobFolderPath(jobs.Cell(kFolderColumn, row), home);
    if (folder && row_excluded == excluded) folders.push_back(*folder);
  }
  return folders;
}

}  // namespace

std::string VersionsFolderPath(const std::string& folder, const std::string& home) {
  // Trimmed first, because JobFolderPath looks at the very first character and would not recognise
  // " ~/old".
  const std::string typed = Trim(folder);
  return JobFolderPath(typed, home).value_or(typed);
}

std::optional<VersionKeeping> VersionKeepingOf(const Settings& settings, TDateTime start,
                                               const std::string& home) {
  const std::string folder = VersionsFolderPath(settings.Versionen, home);
  if (folder.empty()) return std::nullopt;
  return VersionKeeping{folder, settings.Versionstage, start};
}

std::string RunStamp(TDateTime start) {
  const DateTimeParts parts = DecodeDateTime(start);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", parts.year, parts.month,
                parts.day, parts.hour, parts.minute, parts.second);
  return stamp;
}

std::optional<TDateTime> ParseRunStamp(std::string_view name) {
  if (name.size() != kStampLength) return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    // Positions 4 and 7 must hold "-" and position 10 "_"; "0" stands for any digit. The
    // arithmetic in number() depends on this check.
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? '_' : '0';
    if (expected == '0' ? (name[i] < '0' || name[i] > '9') : name[i] != expected) {
      return std::nullopt;
    }
  }
  const auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (name[i] - '0');
    return value;
  };
  // "2026-05-17_134509" gives 2026, 5, 17, 13, 45 and 9.
  const DateTimeParts parts{number(0, 4),  number(5, 2),  number(8, 2),
                            number(11, 2), number(13, 2), number(15, 2)};
  // The day has no upper limit here: "2026-04-31" passes and is refused by the comparison with
  // RunStamp below.
  if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.hour > 23 ||
      parts.minute > 59 || parts.second > 59) {
    return std::nullopt;
  }
  const TDateTime start = EncodeDateTime(parts);
  // An impossible day (the 30th of February) comes back as another one.
  if (RunStamp(start) != name) return std::nullopt;
  return start;
}

std::optional<std::string> VersionsFolderProblem(const std::string& folder, const JobList& jobs,
                                                 const std::string& home) {
  const std::string versions = VersionsFolderPath(folder, home);
  if (versions.empty()) return std::nullopt;
  // A relative text comes back from VersionsFolderPath as typed, so "backup/old" ends here, before
  // any folder comparison.
  if (!StartsWith(versions, "/")) {
    return "The versions folder " + versions + " is not an absolute path.";
  }
  const std::vector<std::string> excluded = RowFolders(jobs, home, true);
  for (const std::string& job : RowFolders(jobs, home, false)) {
    // With "/home/anna" included and "/home/anna/keep" excluded, "/home/anna/keep/old" is
    // accepted, since the backup leaves that part out. The test covers the excluded rows as a
    // whole, whichever job they lie under.
    const bool left_out = std::ranges::any_of(
        excluded, [&](const std::string& out) { return InsideResolved(versions, out); });
    if (InsideResolved(versions, job) && !left_out) {
      return "The versions folder " + versions + " lies inside the folder " + job +
             ", which is backed up: every backup would copy the kept files.";
    }
  }
  const std::string& target = jobs.Zielverzeichnis;
  // A blank target is skipped, so the versions folder can be checked before a target has been
  // chosen.
  if (!Trim(target).empty() && InsideResolved(versions, target)) {
    return "The versions folder " + versions + " lies inside the target folder " + target +
           ", beside the mirrors of the job folders: restore and clean would take the kept "
           "files for backed-up ones.";
  }
  return std::nullopt;
}

}  // namespace korvisto
