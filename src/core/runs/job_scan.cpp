/*
 * Turns the job list into the engine's catalogue of files to back up. ScanJobRows prepares the
 * list, catalogue and exclusions, then hands each usable row to CollectBackupFiles, which walks
 * the row's folder once per mask. The walk calls AddBackupEntry for what it meets, and that either
 * drops the entry or appends it. All three share the Engine: TargetBase must be set before a walk,
 * since each file's place in the backup is worked out from it.
 */
#include "core/runs/job_scan.h"

#include <set>
#include <utility>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/platform/file_copy.h"
#include "core/platform/user_folders.h"

namespace korvisto {

bool AddBackupEntry(Engine& engine, const std::string& path, const SearchRec& rec) {
  const bool go_on = !engine.AbortRun;
  for (const std::string& excluded : engine.ExcludedFolders) {
    // A prefix covers the folders below as well: "/home/u/tmp/" also leaves out files in
    // "/home/u/tmp/a/". Standing before the name test, it keeps excluded folders from causing
    // kReservedName reports.
    if (StartsWith(path, excluded)) return go_on;
  }
  if (IsCopyTempName(rec.Name)) {
    engine.Report({.kind = RunEventKind::kReservedName, .path = path + rec.Name});
    return go_on;
  }
  // A file name holds no delimiter and IgnorePrefix ends in one, so the folder's place followed
  // by the name is the file's place.
  engine.AppendFile(path, rec, [&engine](const std::string& folder) {
    return MapToBackupPath(folder, engine.TargetBase, engine.IgnorePrefix);
  });
  return go_on;
}

void CollectBackupFiles(Engine& engine, const std::string& folder, const std::string& target,
                        const std::string& masks) {
  engine.FilePause = engine.settings().Sekunden;
  engine.Report({.kind = RunEventKind::kBackupSearch, .path = folder, .text = masks});
  engine.TargetBase = target;
  // TargetBase is already set here, so even a row without a folder leaves it filled for
  // WriteMessageFile.
  if (folder.empty()) return;
  const std::string start = IncludeTrailingPathDelimiter(folder);
  // Must come before the lookup and the rules below, which take their own copies of TargetBase.
  engine.TargetBase = IncludeTrailingPathDelimiter(engine.TargetBase);
  // Lives outside the mask loop so that later masks see what earlier ones reported; the same path
  // with another kind is still logged.
  std::set<std::pair<RunEventKind, std::string>> reported;
  // The copies are looked at as their folders are listed, whatever the pause.
  CopyLookup copies(
      engine.TargetBase,
      [target = engine.TargetBase, prefix = engine.IgnorePrefix](const std::string& path) {
        return MapToBackupPath(path, target, prefix);
      },
      engine.BackupTraits.names);
  const WalkRules rules{
      .links = Links::kFollow,
      .keep_links = engine.BackupTraits.symlinks,
      .passed_over = engine.TargetBase,
      .report =
          [&](const RunEvent& event) {
            if (reported.emplace(event.kind, event.path).second) engine.Report(event);
          },
      .one_name_per_case = engine.BackupTraits.names.case_insensitive,
      .copies = &copies,
  };
  for (const std::string& mask : SplitAtSemicolons(masks)) {
    engine.WalkFolder(start, mask, rules, [&engine](const std::string& path, const SearchRec& rec) {
      return AddBackupEntry(engine, path, rec);
    });
    // FileCount is not reset between masks or rows: 10 files, then 5 more, show as 15.
    engine.host().SetCaption({.kind = Caption::Kind::kMaskScanned, .count = engine.FileCount});
    engine.Report({.kind = RunEventKind::kFilesFound, .count = engine.FileCount});
    engine.host().ProcessMessages();
  }
}

ScanOutcome ScanJobRows(Engine& engine, JobList& jobs, ExcludedRows excluded_rows) {
  // Comes first so that the exclusions and the loop see the same tidied rows.
  TidyJobList(jobs);
  engine.ResetFileList();
  const std::string home = HomeFolder();
  BuildExcludedFolders(jobs, home, engine.ExcludedFolders);
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const std::string& cell = jobs.Cell(kFolderColumn, row);
    const std::string& masks = jobs.Cell(kFilterColumn, row);
    if (Trim(cell).empty() || Trim(masks).empty()) continue;
    if (excluded_rows == ExcludedRows::kSkip &&
        Trim(jobs.Cell(kExcludeColumn, row)) == schema::verzeichnisse::kAusschlussYes) {
      continue;
    }
    if (const std::optional<std::string> folder = JobFolderPath(cell, home)) {
      CollectBackupFiles(engine, *folder, jobs.Zielverzeichnis, masks);
    } else {
      // No flag is kept here; the refusal reaches the outcome through the tally, where 1 error
      // against 0 unstored names gives kFoldersMissing.
      engine.Report({.kind = RunEventKind::kFolderRefused, .path = cell});
    }
    engine.host().SetCaption({.kind = Caption::Kind::kFilesFound, .count = engine.FileCount});
    engine.host().ProcessMessages();
    // An abort during the last row still yields kAborted, ahead of any missing folder.
    if (engine.AbortRun) return ScanOutcome::kAborted;
  }
  // Each other failure a scan reports is a folder that it left out; a name that the target cannot
  // store is left out by every scan.
  return engine.Tally.errors > engine.Tally.not_stored ? ScanOutcome::kFoldersMissing
                                                       : ScanOutcome::kComplete;
}

}  // namespace korvisto
