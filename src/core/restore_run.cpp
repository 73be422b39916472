#include "core/restore_run.h"

#include "core/content_hash.h"
#include "core/path_utils.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

void Report(Engine& engine, const Dateirec& entry, RunEventKind kind) {
  engine.Report({.kind = kind,
                 .run = RunKind::kRestore,
                 .path = entry.FileName,
                 .other = entry.Destname,
                 .size = entry.Filelen});
}

void LogError(Engine& engine, const Dateirec& entry) {
  Report(engine, entry, RunEventKind::kError);
}

// Copies the backup file to its place and reports the copy, or the failure.
void Restore(Engine& engine, const Dateirec& entry, ExistingTarget existing) {
  if (!CopyFile(entry.FileName, entry.Destname, existing)) return LogError(engine, entry);
  ++engine.ResultCount;
  Report(engine, entry,
         existing == ExistingTarget::kKeep ? RunEventKind::kCopied : RunEventKind::kReplaced);
}

void Overwrite(Engine& engine, const Dateirec& entry) {
  ClearReadOnly(entry.Destname);
  Restore(engine, entry, ExistingTarget::kReplace);
}

}  // namespace

bool RestoreIfOlder(Engine& engine, const Dateirec& entry) {
  if (!(GetFileDate(entry.Destname) < entry.Filedate)) return false;
  Overwrite(engine, entry);
  return true;
}

bool RestoreIfChanged(Engine& engine, const Dateirec& entry) {
  const bool equal = GetFileLength(entry.Destname) == GetFileLength(entry.FileName);
  if (!engine.HashCheck || SameContent(entry.FileName, entry.Destname)) return equal;
  Overwrite(engine, entry);
  return true;
}

bool RestoreEntry(Engine& engine, int32_t index, int32_t mode) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  bool acted = false;
  try {
    if (!FileExists(entry.Destname)) {
      acted = true;
      const std::string folder = ExtractFilePath(entry.Destname);
      if (!DirectoryExists(folder)) ForceDirectories(folder);
      Restore(engine, entry, ExistingTarget::kKeep);
      return acted;
    }
    switch (mode) {
      case kMissingAndOlder:
        acted = RestoreIfOlder(engine, entry);
        break;
      case kMissingAndChanged:
        acted = RestoreIfChanged(engine, entry);
        break;
      case kMissingOlderChanged:
        acted = RestoreIfChanged(engine, entry) || RestoreIfOlder(engine, entry);
        break;
      case kOverwriteAll:
        acted = true;
        Overwrite(engine, entry);
        break;
      default:
        break;
    }
  } catch (...) {
    LogError(engine, entry);
  }
  return acted;
}

bool RunRestore(Engine& engine, int32_t mode, int32_t pause_ms) {
  return RunCatalogue(engine, RunKind::kRestore, pause_ms,
                      [&engine, mode](int32_t index) { return RestoreEntry(engine, index, mode); });
}

}  // namespace korvisto
