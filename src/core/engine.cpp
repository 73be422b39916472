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
  HashCheck = settings_.Hash;
}

void Engine::ScanTree(const std::string& folder, const std::string& mask, const WalkRules& rules,
                      const EntryCallback& entry) {
  korvisto::ScanTree(folder, mask, FilePause, host_, entry, rules);
}

void Engine::AppendEntry(Dateirec entry) {
  if (FileCount == static_cast<int32_t>(FileList.size())) FileList.resize(FileList.size() + 1000);
  FileList[static_cast<size_t>(FileCount)] = std::move(entry);
  ++FileCount;
}

void Engine::Report(const RunEvent& event) {
  Tally.Count(event);
  const std::string line = FormatLogLine(event, Now(), locale_);
  RunMessages.Add(line);
  for (const RunEventListener& listener : listeners_) listener(event, line);
}

void Engine::AddListener(RunEventListener listener) { listeners_.push_back(std::move(listener)); }

bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                  const std::function<bool(int32_t)>& step, const std::function<bool()>& conclude) {
  engine.Report({.kind = RunEventKind::kRunStarted, .run = run});
  engine.FileIndex = 0;
  bool stopped = false;
  while (engine.FileIndex < engine.FileCount && !stopped) {
    if (step(engine.FileIndex) && pause_ms > 0) SleepMs(pause_ms);
    ++engine.FileIndex;
    if (engine.FileIndex % 100 == 0) engine.host().ProcessMessages();
    stopped = engine.AbortRun;
  }
  const bool concluded = !conclude || conclude();
  engine.Report({.kind = stopped ? RunEventKind::kRunStopped : RunEventKind::kRunFinished,
                 .run = run,
                 .count = engine.ResultCount});
  return !stopped && concluded;
}

}  // namespace korvisto
