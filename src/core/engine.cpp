/*
 * Fills the catalogue during a walk, passes on events and drives a run over the entries.
 * AppendFile takes the files of a walk, records a folder when it changes and adds an entry under
 * it. RunCatalogue then goes through the entries by index, with FileIndex telling the current one,
 * and announces its start and its end through Report.
 */
#include "core/engine.h"

#include "core/platform/clock.h"

namespace korvisto {

Engine::Engine(Host& host, const Settings& settings, Locale locale)
    : host_(host), settings_(settings), locale_(std::move(locale)) {}

void Engine::ResetFileList() {
  FileCount = 0;
  FileIndex = 0;
  ResultCount = 0;
  Tally = {};
  FileList.clear();
  walked_folder_.reset();
  HashCheck = settings_.Hash;
}

void Engine::ScanTree(const std::string& folder, const std::string& mask,
                      const EntryCallback& entry) {
  // With an index kept from an earlier walk, AppendFile would not call `place` for a walk that
  // begins in the same folder, and its files would get the earlier walk's place.
  walked_folder_.reset();
  korvisto::ScanTree(folder, mask, FilePause, host_, entry);
  walked_folder_.reset();
}

void Engine::AppendEntry(Catalogue::FolderIndex folder, std::string_view name, TDateTime date,
                         int64_t length) {
  if (FileCount == static_cast<int32_t>(FileList.size())) FileList.Grow();
  FileList.Set(static_cast<size_t>(FileCount), folder, name, date, length);
  ++FileCount;
}

void Engine::AppendFile(const std::string& path, const SearchRec& rec, const FolderPlace& place) {
  if (!walked_folder_ || FileList.ReadFolder(*walked_folder_) != path) {
    walked_folder_ = FileList.AddFolder(path, place(path));
  }
  AppendEntry(*walked_folder_, rec.Name, rec.TimeStamp, rec.Size);
}

void Engine::Report(const RunEvent& event) {
  // Counted first, so that a listener reading Tally finds this event included.
  Tally.Count(event);
  const std::string line = FormatLogLine(event, Now(), locale_);
  RunMessages.Add(line);
  for (const RunEventListener& listener : listeners_) listener(event, line);
}

void Engine::AddListener(RunEventListener listener) { listeners_.push_back(std::move(listener)); }

bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                  const std::function<bool(int32_t)>& step) {
  engine.Report({.kind = RunEventKind::kRunStarted, .run = run});
  engine.FileIndex = 0;
  while (engine.FileIndex < engine.FileCount) {
    if (step(engine.FileIndex) && pause_ms > 0) SleepMs(pause_ms);
    ++engine.FileIndex;
    // A run of 250 entries processes messages after entries 100 and 200; an AbortRun set meanwhile
    // is seen just below.
    if (engine.FileIndex % 100 == 0) engine.host().ProcessMessages();
    if (engine.AbortRun) {
      engine.Report({.kind = RunEventKind::kRunStopped, .run = run, .count = engine.ResultCount});
      return false;
    }
  }
  engine.Report({.kind = RunEventKind::kRunFinished, .run = run, .count = engine.ResultCount});
  return true;
}

}  // namespace korvisto
