#include "core/runs/compare_run.h"

#include <cerrno>

#include "core/platform/clock.h"
#include "core/platform/failure.h"
#include "core/platform/file_system.h"
#include "core/platform/page_cache.h"
#include "core/platform/time_granularity.h"
#include "core/scan/content_hash.h"

namespace korvisto {

namespace {

// Reports a difference, or a check that could not be made, between the entry's two files; each
// counts as one file that gave errors.
void Report(Engine& engine, const Dateirec& entry, RunEvent event) {
  event.run = RunKind::kCompare;
  if (event.path.empty()) event.path = entry.FileName;
  event.other = entry.Destname;
  ++engine.ResultCount;
  engine.Report(event);
}

// The source's modification time: as the scan saw it with the length it saw, else as it is now.
// Fails when the source cannot be looked at any more.
Result<timespec> SourceTime(const Engine& engine, int32_t index, const Dateirec& entry) {
  if (const std::optional<ScanFacts> facts = engine.FileList.Facts(static_cast<size_t>(index));
      facts && facts->source) {
    return facts->source->mtime;
  }
  const Result<std::optional<FileStat>> source = StatEntryTelling(entry.FileName, Links::kFollow);
  if (!source) return source.failure();
  if (!*source) return Failure::System(ENOENT);
  return (*source)->mtime;
}

// The checks after the copy was found as a file: length, time as the target stores it, content;
// a check that cannot be made is reported as an error.
bool CompareFile(Engine& engine, int32_t index, const Dateirec& entry, const FileStat& copy,
                 RunTarget& target) {
  if (entry.Filelen != copy.size) {
    Report(
        engine, entry,
        {.kind = RunEventKind::kDifferentLength, .size = entry.Filelen, .other_size = copy.size});
    return false;
  }
  const Result<timespec> source_time = SourceTime(engine, index, entry);
  if (!source_time) {
    Report(engine, entry, {.kind = RunEventKind::kError, .reason = source_time.failure()});
    return false;
  }
  // Moments, as the target stores them: no local time, and no difference a FAT or exFAT
  // target cannot help.
  const timespec stored = AsStored(*source_time, target.Granularity());
  if (Earlier(copy.mtime, stored) || Earlier(stored, copy.mtime)) {
    Report(engine, entry,
           {.kind = RunEventKind::kDifferentDate,
            .time = TimespecToDateTime(*source_time),
            .other_time = TimespecToDateTime(copy.mtime)});
    return false;
  }
  if (!engine.HashCheck) return false;
  const Result<bool> same = engine.SameContent(entry);
  if (!same) {
    Report(engine, entry, {.kind = RunEventKind::kError, .reason = same.failure()});
    return false;
  }
  if (engine.CopiesFrom == ReadFrom::kDrive && ContentCheckReads(copy.size)) {
    ++engine.DriveCopies;
    engine.DriveBytes += copy.size;
  }
  if (*same) return false;
  Report(engine, entry, {.kind = RunEventKind::kDifferentContent});
  return true;
}

// The check of a link entry: the source link's text against the copy's, when a copy is there.
void CompareLink(Engine& engine, const Dateirec& entry, RunTarget& target) {
  const Result<LinkFound> link = target.ReadSourceLink(entry);
  if (!link) {
    Report(engine, entry, {.kind = RunEventKind::kError, .reason = link.failure()});
    return;
  }
  const Result<std::optional<FileStat>> copy = target.LookTelling(entry.Destname);
  const Result<std::optional<std::string>> copy_text =
      copy && *copy ? target.LinkTextAt(entry.Destname) : std::optional<std::string>();
  if (!copy || !copy_text) {
    Report(engine, entry,
           {.kind = RunEventKind::kError, .reason = !copy ? copy.failure() : copy_text.failure()});
  } else if (*copy && *copy_text != link->text) {
    Report(engine, entry, {.kind = RunEventKind::kDifferentLink, .text = link->text});
  }
}

}  // namespace

bool CompareEntry(Engine& engine, int32_t index, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  if (entry.Link) {
    CompareLink(engine, entry, target);
    return false;
  }
  const Result<std::optional<FileStat>> copy = target.LookTelling(entry.Destname);
  if (!copy) {
    Report(engine, entry, {.kind = RunEventKind::kError, .reason = copy.failure()});
  } else if (*copy && (*copy)->kind == EntryKind::kLink) {
    Report(engine, entry, {.kind = RunEventKind::kLinkPassedOver, .path = entry.Destname});
  } else if (*copy && (*copy)->kind == EntryKind::kFile) {
    return CompareFile(engine, index, entry, **copy, target);
  }
  return false;
}

bool RunCompare(Engine& engine, int32_t pause_ms) {
  engine.ResultCount = 0;
  const bool from_drive = engine.CopiesFrom == ReadFrom::kDrive;
  if (from_drive) {
    if (const Status synced = SyncFileSystemOf(engine.TargetBase); !synced.ok()) {
      Failure reason = synced.failure();
      reason.path.clear();  // the event names the folder
      engine.Report({.kind = RunEventKind::kError,
                     .run = RunKind::kCompare,
                     .path = engine.TargetBase,
                     .reason = reason});
    }
  }
  RunTarget target(engine, RunKind::kCompare, engine.TargetBase);
  if (!RunCatalogue(engine, RunKind::kCompare, pause_ms,
                    [&](int32_t index) { return CompareEntry(engine, index, target); })) {
    return false;
  }
  engine.Report({.kind = RunEventKind::kCompareSummary,
                 .run = RunKind::kCompare,
                 .count = engine.ResultCount});
  if (from_drive) {
    engine.Report({.kind = RunEventKind::kDriveSummary,
                   .run = RunKind::kCompare,
                   .size = engine.DriveBytes,
                   .count = engine.DriveCopies});
  }
  return true;
}

void CompareProgress(Engine& engine) {
  Host& host = engine.host();
  host.SetCaption(AtFileCaption(engine, RunKind::kCompare));
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption(FinishCaption(engine, RunKind::kCompare));
}

}  // namespace korvisto
