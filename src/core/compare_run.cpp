#include "core/compare_run.h"

#include "core/content_hash.h"
#include "core/platform/file_primitives.h"
#include "core/platform/file_system.h"

namespace korvisto {

bool CompareEntry(Engine& engine, int32_t index) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  const std::string& source = entry.FileName;
  const std::string& copy = entry.Destname;
  try {
    const int64_t copy_length = GetFileLength(copy);
    if (!FileExists(copy)) return false;
    if (entry.Filelen != copy_length) {
      engine.RunMessages.Add("Different filelength at: " + source + " (" +
                             std::to_string(entry.Filelen) + " Bytes) and " + copy + " (" +
                             std::to_string(copy_length) + " Bytes)");
      ++engine.ResultCount;
      return false;
    }
    if (const TDateTime copy_date = GetFileDate(copy); copy_date != entry.Filedate) {
      engine.RunMessages.Add("Different Filedate at: " + source + " (" +
                             DateTimeToStr(entry.Filedate, engine.locale()) + ") and " + copy +
                             " (" + DateTimeToStr(copy_date, engine.locale()) + ")");
      ++engine.ResultCount;
      return false;
    }
    if (engine.HashCheck && !SameContent(source, copy)) {
      engine.RunMessages.Add("Different Hash-Code at: " + source + " und " + copy);
      ++engine.ResultCount;
      return true;
    }
  } catch (...) {
    engine.RunMessages.Add("Could not Create Hash on: " + source + " → " + copy);
    ++engine.ResultCount;
  }
  return false;
}

void RunCompare(Engine& engine, int32_t pause_ms) {
  engine.AddTimestamped(": Start Compare");
  engine.ResultCount = 0;
  if (!RunCatalogue(engine, pause_ms,
                    [&engine](int32_t index) { return CompareEntry(engine, index); }))
    return;
  engine.AddTimestamped(": Finish Compare");
  engine.RunMessages.Add(std::to_string(engine.ResultCount) + " Files gave Errors");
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
