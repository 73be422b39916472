// The copy run of a backup: the per-file decision, the loop over the catalogue, and the progress
// display that copy runs share.
#pragma once

#include <cstdint>
#include <optional>

#include "core/platform/file_system.h"
#include "core/platform/time_granularity.h"
#include "core/runs/engine.h"
#include "core/runs/run_target.h"

namespace korvisto {

enum class BackupAction {
  kNone,        // the copy is up to date
  kCopy,        // no copy is there: one is made
  kReplace,     // the copy is replaced
  kAttributes,  // the copy's content is up to date, its permission bits or owner are not
};

// Whether the run gives its copies the sources' owners (RunTarget::KeepsOwners).
enum class Owners { kKept, kNotKept };

// What the backup does with a source and its copy, from what was looked up: `source` (links
// followed; nullopt when it cannot be looked at), `copy` (the entry at the copy's place itself;
// nullopt when there is none) and the target's time `granularity`.
// - kCopy when no regular file is at the copy's place: a link there is never taken for the copy.
// - kReplace when the source cannot be looked at (the copy is tried, and its failure says why);
//   when the lengths differ; when the copy's modification time is earlier than the source's as
//   the target stores it (both compared as moments, not as local times); or when the copy is a
//   set-user-ID or set-group-ID file whose owner or group is not the source's; with owners
//   kKept, also when the copy's owner or group is not the source's: a copy has the owner of the
//   file it was read from, so its content may be another user's, and only a new copy of the
//   source may be handed to the source's owner.
// - kAttributes when the copy's permission bits differ from CopyMode: as rsync -a does, a chmod
//   u-s reaches the copy.
// - kNone otherwise.
BackupAction DecideBackup(const std::optional<FileStat>& source,
                          const std::optional<FileStat>& copy, TimeGranularity granularity,
                          Owners owners = Owners::kNotKept);

// The permission bits that a copy of `source` owned as `copy` is is to have: the source's, less
// the set-ID bits when `owners` are not kept and the copy's owner or group is not the source's.
mode_t CopyMode(const FileStat& source, const FileStat& copy, Owners owners);

// The per-file step for catalogue entry `index` (FileName the source, Destname its copy below the
// target folder of `target`), as DecideBackup says for the source and the copy as the scan saw
// them (Catalogue::Facts), or, for an entry without facts, as they are now:
// a missing copy is made, with its folders, and no digest is computed; a copy that DecideBackup
// finds stale is replaced (the source opened as the scan saw it: RunTarget::Copy with the facts'
// source); a copy whose permission bits alone differ gets the source's (RunTarget::SetMode,
// logged as kAttributesSet) and counts as tried; then, with HashCheck
// on, it is replaced once more when SameContent(source, copy) is false. A copy made adds 1 to
// ResultCount and logs "source → copy"; a failure logs "Error at: source → copy (reason)" once and
// ends the step. A source of several names (hard links) is copied on this thread, and a name of
// it met after one whose copy this run made or found up to date gets that copy as a second name
// (RunTarget::LinkToCopy) where the target holds hard links. A link entry (Dateirec::Link) is
// made a link of the source's text, read anew, where no link of that text is (with owners kept,
// of the source link's owner); where the target holds no links, a link to a file gets a copy of
// the file instead. Returns whether a copy was tried.
bool BackupEntry(Engine& engine, int32_t index, RunTarget& target);

// Whether BackupEntry would copy entry `index` now (not merely set its attributes): the same
// tests, without copying. Fails as SameContent fails.
Result<bool> NeedsBackup(const Engine& engine, int32_t index, RunTarget& target);

// The backup run: RunCatalogue (engine.h) with BackupEntry into the target folder TargetBase,
// pausing after each tried copy, concluded by RunTarget::Conclude before the finish line.
// Keeps versions as the settings say (VersionKeepingOf, the run started now). Stops, as on
// AbortRun, once the target has given up (RunTarget::GivenUp), leaving AbortRun as it was.
// Returns whether it reached the end with everything on disk.
bool RunBackup(Engine& engine, int32_t pause_ms);

// Timer1's handler during a copy run: shows "Copy File <FileIndex> of <FileCount>"; once the run
// is through, stops the timer and shows the finish text of the command `run` (kBackup or
// kRestore).
void CopyProgress(Engine& engine, RunKind run);

}  // namespace korvisto
