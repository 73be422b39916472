#include "core/engine.h"

#include "core/platform/clock.h"

namespace korvisto {
namespace {

// The longest a scan or run goes without letting the host handle the user's input, whatever the
// pause and however long each file takes: the window repaints and a Close takes effect within
// this time (plus the step at hand).
constexpr uint32_t kMessageIntervalMs = 100;

// Lets the host process messages, and tells when kMessageIntervalMs have passed since then.
class MessageClock {
 public:
  explicit MessageClock(Host& host) : host_(host), last_(GetTickCount()) {}

  void Process() {
    host_.ProcessMessages();
    last_ = GetTickCount();
  }
  void ProcessWhenDue() {
    if (GetTickCount() - last_ >= kMessageIntervalMs) Process();
  }

 private:
  Host& host_;
  uint32_t last_;  // the tick count of the last run of the message loop, wrapping
};

}  // namespace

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
  MessageClock messages(host_);
  korvisto::ScanTree(
      folder, mask, FilePause, host_,
      [&](const std::string& path, const SearchRec& rec) {
        messages.ProcessWhenDue();
        return entry(path, rec);
      },
      rules);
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
  MessageClock messages(engine.host());
  bool stopped = false;
  while (engine.FileIndex < engine.FileCount && !stopped) {
    if (step(engine.FileIndex)) DelayWithMessages(pause_ms, engine.host());
    ++engine.FileIndex;
    if (engine.FileIndex % 100 == 0) {
      messages.Process();
    } else {
      messages.ProcessWhenDue();
    }
    stopped = engine.AbortRun;
  }
  const bool concluded = !conclude || conclude();
  engine.Report({.kind = stopped ? RunEventKind::kRunStopped : RunEventKind::kRunFinished,
                 .run = run,
                 .count = engine.ResultCount});
  return !stopped && concluded;
}

}  // namespace korvisto
