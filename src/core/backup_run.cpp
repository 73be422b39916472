/*
 * Brings the copies in the backup up to date, one catalogue entry at a time. RunBackup hands
 * BackupEntry to RunCatalogue, which calls it with an index into engine.FileList. ExistingCopy and
 * CopyIsStale make the decision, which NeedsBackup shares so that a preview agrees with the run.
 * CopyProgress reads the engine's counters from the timer and changes none of them.
 */
#include "core/backup_run.h"

#include <optional>
#include <stdexcept>

#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

// Raised by the copy step so that the entry's guard logs the failure.
class CopyFailed : public std::runtime_error {
 public:
  CopyFailed() : std::runtime_error("copy failed") {}
};

// The copy in the backup as the decision sees it: nullopt when no file is there.
std::optional<FileStat> ExistingCopy(const std::string& path) {
  // A folder in the file's place counts as no copy, and so does a link for which FileExists finds
  // no file.
  std::optional<FileStat> copy = StatEntry(path);
  if (copy && copy->kind != EntryKind::kFile &&
      !(copy->kind == EntryKind::kLink && FileExists(path))) {
    return std::nullopt;
  }
  return copy;
}

// Whether an existing copy differs from the entry by length, time or the source's attributes.
bool CopyIsStale(const Dateirec& entry, const FileStat& copy) {
  // The tests run from left to right, and the source is looked at only when length and time gave
  // no reason to copy. A copy as old as the entry or newer passes the time test.
  return copy.size != entry.Filelen || TimespecToDateTime(copy.mtime) < entry.Filedate ||
         HasArchiveAttr(entry.FileName);
}

void Copy(Engine& engine, const Dateirec& entry, RunEventKind done) {
  // Throws before the counter and the report, so ResultCount holds successful copies only.
  if (!CopyFile(entry.FileName, entry.Destname, ExistingTarget::kReplace)) throw CopyFailed();
  ++engine.ResultCount;
  engine.Report({.kind = done,
                 .run = RunKind::kBackup,
                 .path = entry.FileName,
                 .other = entry.Destname,
                 .size = entry.Filelen});
}

}  // namespace

// `index` must be a valid position in FileList, and the list must not change during the step, as
// `entry` refers into it.
bool BackupEntry(Engine& engine, int32_t index) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  bool tried = false;
  try {
    const std::optional<FileStat> copy = ExistingCopy(entry.Destname);
    if (!copy) {
      const std::string folder = ExtractFilePath(entry.Destname);
      if (!DirectoryExists(folder)) ForceDirectories(folder);
      // Set before the copy, so a failed one also counts as tried. When making the folder fails,
      // the step returns false.
      tried = true;
      Copy(engine, entry, RunEventKind::kCopied);
      return tried;
    }
    if (CopyIsStale(entry, *copy)) {
      ClearReadOnly(entry.Destname);
      tried = true;
      Copy(engine, entry, RunEventKind::kReplaced);
    }
    // Also checks a copy replaced just above. If that one still differs it is made again, and the
    // entry then adds 2 to ResultCount.
    if (engine.HashCheck && !engine.SameContent(entry)) {
      ClearReadOnly(entry.Destname);
      tried = true;
      Copy(engine, entry, RunEventKind::kReplaced);
    }
  } catch (...) {
    engine.Report({.kind = RunEventKind::kError,
                   .run = RunKind::kBackup,
                   .path = entry.FileName,
                   .other = entry.Destname});
  }
  return tried;
}

// Has no guard of its own: a failure reaches the caller instead of the log.
bool NeedsBackup(const Engine& engine, int32_t index) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  const std::optional<FileStat> copy = ExistingCopy(entry.Destname);
  return !copy || CopyIsStale(entry, *copy) || (engine.HashCheck && !engine.SameContent(entry));
}

bool RunBackup(Engine& engine, int32_t pause_ms) {
  return RunCatalogue(engine, RunKind::kBackup, pause_ms,
                      [&engine](int32_t index) { return BackupEntry(engine, index); });
}

void CopyProgress(Engine& engine, CopyRun run) {
  Host& host = engine.host();
  host.SetCaption("Copy File " + std::to_string(engine.FileIndex) + " of " +
                  std::to_string(engine.FileCount));
  // The finish text appears on the first tick after the last entry; with an empty catalogue, 0 of
  // 0, that is the first tick.
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  const std::string count = std::to_string(engine.ResultCount);
  host.SetCaption((run == CopyRun::kBackup ? "Backup finished " + count + " files copied"
                                           : "Restore finished " + count + " Files write back") +
                  ErrorsNote(engine.Tally));
}

}  // namespace korvisto
