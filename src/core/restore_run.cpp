#include "core/restore_run.h"

#include "core/content_hash.h"
#include "core/path_utils.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

void LogError(Engine& engine, const Dateirec& entry) {
  engine.RunMessages.Add("Error at: " + entry.FileName + " → " + entry.Destname);
}

// Copies the backup file to its place and logs the copy, or the failure.
void Restore(Engine& engine, const Dateirec& entry, ExistingTarget existing) {
  if (!CopyFile(entry.FileName, entry.Destname, existing)) return LogError(engine, entry);
  ++engine.ResultCount;
  engine.RunMessages.Add(existing == ExistingTarget::kKeep
                             ? entry.FileName + " → " + entry.Destname
                             : entry.Destname + " → " + entry.FileName);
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

void RunRestore(Engine& engine, int32_t mode, int32_t pause_ms) {
  engine.AddTimestamped(": Start Restore");
  if (!RunCatalogue(engine, pause_ms,
                    [&engine, mode](int32_t index) { return RestoreEntry(engine, index, mode); }))
    return;
  engine.AddTimestamped(": Restore finished " + std::to_string(engine.ResultCount) +
                        " Files copied");
}

}  // namespace korvisto
