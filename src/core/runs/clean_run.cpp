#include "core/runs/clean_run.h"

#include <algorithm>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/scan/dir_scan.h"

namespace korvisto {

// Blankness is tested on the trimmed text but the slash on the text as given, so a root with a
// leading space is refused as not absolute.
std::optional<std::string> CleanRootProblem(const std::string& root) {
  if (Trim(root).empty()) return "No root folder is given for the source files.";
  if (!StartsWith(root, "/")) {
    return "The root folder " + root + " is not an absolute path.";
  }
  if (!DirectoryExists(root)) return "The root folder " + root + " does not exist.";
  return std::nullopt;
}

namespace {

// Whether the source folder `folder` cannot be trusted to tell which backup files are gone:
// it cannot be opened (`why` gets the failure) or holds no file at all (`why` stays empty).
bool Untrusted(Engine& engine, const std::string& folder, std::optional<Failure>& why) {
  if (const Status opened = FolderOpenFailure(folder); !opened.ok()) {
    why = opened.failure();
    return true;
  }
  bool has_file = false;
  ScanTree(folder, "*.*", 0, engine.host(), [&](const std::string&, const SearchRec&) {
    has_file = true;
    return false;
  });
  return !has_file;
}

}  // namespace

void GuardMissingSources(Engine& engine, const JobList& jobs, const std::string& backup,
                         const std::string& root, const std::string& home) {
  std::vector<std::string> guarded;
  for (int row = 1; row < jobs.RowCount(); ++row) {
    if (Trim(jobs.Cell(kExcludeColumn, row)) == schema::verzeichnisse::kAusschlussYes) continue;
    const std::optional<std::string> folder = JobFolderPath(jobs.Cell(kFolderColumn, row), home);
    if (!folder) continue;
    const std::string source = BelowRoot(root, *folder);
    std::optional<Failure> why;
    if (!Untrusted(engine, source, why)) continue;
    guarded.push_back(MapToBackupPath(IncludeTrailingPathDelimiter(*folder),
                                      IncludeTrailingPathDelimiter(backup), engine.IgnorePrefix));
    engine.Report({.kind = RunEventKind::kCleanGuarded,
                   .run = RunKind::kClean,
                   .path = source,
                   .other = guarded.back(),
                   .reason = why});
  }
  if (guarded.empty()) return;
  const auto is_guarded = [&](const Dateirec& entry) {
    return std::ranges::any_of(
        guarded, [&](const std::string& place) { return StartsWith(entry.FileName, place); });
  };
  engine.FileCount = static_cast<int32_t>(
      engine.FileList.RemoveIf(static_cast<size_t>(engine.FileCount), is_guarded));
}

namespace {

void ReportUnchecked(Engine& engine, const Dateirec& entry, const Failure& failure) {
  engine.Report({.kind = RunEventKind::kError,
                 .run = RunKind::kClean,
                 .path = entry.FileName,
                 .reason = failure});
}

// What stands at the source place of `entry`: for the copy of a link (Dateirec::Link), any entry
// itself (a link, or what took its place, which the next backup copies); else a regular file,
// links followed. Fails where that cannot be told.
Result<FileState> ProbeSource(const Dateirec& entry) {
  if (!entry.Link) return ProbeFile(entry.Destname);
  const Result<std::optional<FileStat>> source = StatEntryTelling(entry.Destname, Links::kNoFollow);
  if (!source) return source.failure();
  return *source ? FileState::kFile : FileState::kNoFile;
}

// Whether the source place of `entry` is seen to hold nothing (ProbeSource); not where that
// cannot be told.
bool SourceGone(const Dateirec& entry) {
  const Result<FileState> source = ProbeSource(entry);
  return source && *source == FileState::kNoFile;
}

}  // namespace

// Only the last part of the path is tested, so a folder with such a name does not turn the files
// in it into leftovers.
bool IsCopyLeftover(const Dateirec& entry) {
  return IsCopyTempName(entry.FileName.substr(ExtractFilePath(entry.FileName).size()));
}

bool CleanEntry(Engine& engine, int32_t index, RunTarget& target) {
  const Dateirec entry = engine.FileList[static_cast<size_t>(index)];
  if (!IsCopyLeftover(entry)) {
    const Result<FileState> source = ProbeSource(entry);
    if (!source) {
      // A source that cannot be looked at may well be there: its backup file is kept.
      ReportUnchecked(engine, entry, source.failure());
      return false;
    }
    if (*source == FileState::kFile) return false;
  }
  target.Delete(entry.FileName);
  return true;
}

std::vector<int32_t> FilesToClean(const Engine& engine) {
  std::vector<int32_t> indices;
  for (int32_t i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    if (IsCopyLeftover(entry) || SourceGone(entry)) indices.push_back(i);
  }
  return indices;
}

void ReportUncheckedSources(Engine& engine) {
  for (int32_t i = 0; i < engine.FileCount; ++i) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(i)];
    if (IsCopyLeftover(entry)) continue;
    if (const Result<FileState> source = ProbeSource(entry); !source) {
      ReportUnchecked(engine, entry, source.failure());
    }
  }
}

bool RunClean(Engine& engine, int32_t pause_ms) {
  engine.ResultCount = 0;
  // The target is built on SourceBase because the files to delete are the catalogue's FileName
  // side.
  RunTarget target(engine, RunKind::kClean, engine.SourceBase,
                   VersionKeepingOf(engine.settings(), Now(), HomeFolder()));
  return RunCatalogue(
      engine, RunKind::kClean, pause_ms,
      [&](int32_t index) { return CleanEntry(engine, index, target); },
      [&] { return target.Conclude(); });
}

void CleanProgress(Engine& engine) {
  Host& host = engine.host();
  host.SetCaption(AtFileCaption(engine, RunKind::kClean));
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption(FinishCaption(engine, RunKind::kClean));
}

}  // namespace korvisto
