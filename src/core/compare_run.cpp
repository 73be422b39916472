/*
 * Compares the listed source files with their backup copies and counts the differences in the
 * engine's ResultCount. RunCompare clears that count and passes CompareEntry to RunCatalogue;
 * findings go through Report, which counts and reports together. CompareProgress reads the same
 * counters for the caption.
 */
#include "core/compare_run.h"

#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {

namespace {

// Reports a difference, or a check that could not be made, between the entry's two files; each
// counts as one file that gave errors.
void Report(Engine& engine, const Dateirec& entry, RunEvent event) {
  // Fills in the fields common to the findings, so callers set just the kind and its measurements.
  event.run = RunKind::kCompare;
  event.path = entry.FileName;
  event.other = entry.Destname;
  ++engine.ResultCount;
  engine.Report(event);
}

}  // namespace

bool CompareEntry(Engine& engine, int32_t index) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  const std::string& copy = entry.Destname;
  try {
    const int64_t copy_length = GetFileLength(copy);
    if (!FileExists(copy)) return false;
    // Length and date come first because they settle a difference without reading the contents,
    // which SameContent has to do.
    if (entry.Filelen != copy_length) {
      Report(engine, entry,
             {.kind = RunEventKind::kDifferentLength,
              .size = entry.Filelen,
              .other_size = copy_length});
      return false;
    }
    if (const TDateTime copy_date = GetFileDate(copy); copy_date != entry.Filedate) {
      Report(
          engine, entry,
          {.kind = RunEventKind::kDifferentDate, .time = entry.Filedate, .other_time = copy_date});
      return false;
    }
    if (engine.HashCheck && !engine.SameContent(entry)) {
      Report(engine, entry, {.kind = RunEventKind::kDifferentContent});
      return true;
    }
  } catch (...) {
    // A failed check counts like a difference, and the false returned below lets the run continue
    // without a pause.
    Report(engine, entry, {.kind = RunEventKind::kError});
  }
  return false;
}

bool RunCompare(Engine& engine, int32_t pause_ms) {
  engine.ResultCount = 0;
  if (!RunCatalogue(engine, RunKind::kCompare, pause_ms,
                    [&engine](int32_t index) { return CompareEntry(engine, index); })) {
    // A run cut short gives no summary, but ResultCount keeps what was found so far.
    return false;
  }
  engine.Report({.kind = RunEventKind::kCompareSummary,
                 .run = RunKind::kCompare,
                 .count = engine.ResultCount});
  return true;
}

void CompareProgress(Engine& engine) {
  Host& host = engine.host();
  host.SetCaption("Compare File " + std::to_string(engine.FileIndex) + " of " +
                  std::to_string(engine.FileCount) + ",");
  if (engine.FileIndex != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption("Compare finished " + std::to_string(engine.ResultCount) + " files gave Errors");
}

}  // namespace korvisto
