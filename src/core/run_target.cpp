/*
 * Writes and deletes files below one target folder and turns the outcomes into engine events and
 * counts. Copy and Delete reach their files through folders_, raise engine_.ResultCount only on
 * success and report one result event per call. Conclude comes last, because it applies the folder
 * modes and syncs what earlier calls wrote.
 */
#include "core/run_target.h"

#include <utility>

namespace korvisto {

RunTarget::RunTarget(Engine& engine, RunKind run, std::string base)
    : engine_(engine), run_(run), base_(std::move(base)), folders_(base_) {}

// Probes on the first call and keeps the answer, so a run that compares no times never probes.
TimeGranularity RunTarget::Granularity() {
  if (!granularity_) granularity_ = folders_.ProbeGranularity();
  return *granularity_;
}

// noted_ keeps the first error of each attribute, so a target that refuses owners for 500 files
// yields one kOwnerNotKept event, not 500.
void RunTarget::NoteRefused(const RefusedAttributes& refused) {
  const struct {
    int RefusedAttributes::*attribute;
    RunEventKind kind;
  } kNotes[] = {
      {&RefusedAttributes::owner, RunEventKind::kOwnerNotKept},
      {&RefusedAttributes::permissions, RunEventKind::kModeNotKept},
      {&RefusedAttributes::times, RunEventKind::kTimesNotKept},
  };
  for (const auto& note : kNotes) {
    const int error = refused.*note.attribute;
    if (error == 0 || noted_.*note.attribute != 0) continue;
    noted_.*note.attribute = error;
    engine_.Report(
        {.kind = note.kind, .run = run_, .path = base_, .reason = Failure::System(error)});
  }
}

bool RunTarget::Copy(const Dateirec& entry, ExistingTarget existing, RunEventKind done) {
  const TargetFolder::Opened folder =
      folders_.OpenFolderOf(entry.Destname, MissingFolders::kCreate, entry.FileName);
  std::optional<Failure> failure = folder.failure;
  if (!failure) {
    const CopyResult result =
        CopyFileAt(entry.FileName, folder.fd, folder.name, existing, &clone_refusals_);
    // Refusals are noted whether or not the copy succeeded; result.failure alone decides that.
    NoteRefused(result.refused);
    failure = result.failure;
  }
  if (failure) {
    engine_.Report({.kind = RunEventKind::kError,
                    .run = run_,
                    .path = entry.FileName,
                    .other = entry.Destname,
                    .reason = failure});
    return false;
  }
  ++engine_.ResultCount;
  engine_.Report({.kind = done,
                  .run = run_,
                  .path = entry.FileName,
                  .other = entry.Destname,
                  .size = entry.Filelen});
  return true;
}

bool RunTarget::Delete(const std::string& path) {
  if (const std::optional<Failure> failure = folders_.Remove(path)) {
    engine_.Report({.kind = RunEventKind::kError, .run = run_, .path = path, .reason = failure});
    return false;
  }
  ++engine_.ResultCount;
  engine_.Report({.kind = RunEventKind::kDeleted, .run = run_, .path = path});
  return true;
}

bool RunTarget::Conclude() {
  // Folder modes are applied before the sync. A refused mode is only noted; a failed sync makes
  // this return false.
  NoteRefused(folders_.ApplyFolderModes());
  const std::optional<Failure> failure = folders_.SyncWritten();
  if (failure) {
    engine_.Report({.kind = RunEventKind::kError, .run = run_, .path = base_, .reason = failure});
  }
  return !failure;
}

}  // namespace korvisto
