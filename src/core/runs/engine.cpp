#include "core/runs/engine.h"

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/failure.h"
#include "core/platform/freed_memory.h"
#include "core/scan/content_hash.h"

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
    // The unsigned subtraction stays right when the tick count wraps: from 4294967290 to 50 it
    // gives 56, so nothing is due yet.
    if (GetTickCount() - last_ >= kMessageIntervalMs) Process();
  }

 private:
  Host& host_;
  uint32_t last_;  // the tick count of the last run of the message loop, wrapping
};

}  // namespace

Engine::Engine(Host& host, const Settings& settings, Locale locale)
    : host_(host), settings_(settings), locale_(std::move(locale)) {}

Engine::~Engine() = default;

void Engine::ResetFileList() {
  FileCount = 0;
  FileIndex = 0;
  ResultCount = 0;
  Tally = {};
  FileList.clear();
  walked_folder_.reset();
  places_.Clear();
  VersionNames = {};
  HashCheck = settings_.Hash;
  CopiesFrom = ReadFrom::kCache;
  DriveCopies = 0;
  DriveBytes = 0;
}

void Engine::WalkFolder(const std::string& folder, const std::string& mask, const WalkRules& rules,
                        const EntryCallback& entry) {
  MessageClock messages(host_);
  // A pair left from an earlier walk would be reused for the same path, although this walk may
  // give that path another place.
  walked_folder_.reset();
  ScanTree(
      folder, mask, FilePause, host_,
      [&](const std::string& path, const SearchRec& rec) {
        messages.ProcessWhenDue();
        return entry(path, rec);
      },
      rules);
  walked_folder_.reset();
}

void Engine::AppendEntry(Catalogue::FolderIndex folder, std::string_view name, const timespec& time,
                         int64_t length, EntryKind kind) {
  if (FileCount == static_cast<int32_t>(FileList.size())) FileList.Grow();
  FileList.Set(static_cast<size_t>(FileCount), folder, name, time, length, kind);
  ++FileCount;
}

void Engine::AppendFile(const std::string& path, const SearchRec& rec, const FolderPlace& place) {
  if (!walked_folder_ || walked_path_ != path) {
    const std::string folder_place = place(path);
    walked_folder_ = FileList.AddFolder(path, folder_place);
    walked_path_ = path;
    const std::string single = WithSingleDelimiters(folder_place);
    const size_t hash = std::hash<std::string_view>()(single);
    walked_folder_keeps_facts_ = !places_.Find(hash, [&](Catalogue::FolderIndex earlier) {
      return WithSingleDelimiters(FileList.WriteFolder(earlier)) == single;
    });
    if (walked_folder_keeps_facts_) places_.Add(*walked_folder_, hash);
  }
  AppendEntry(*walked_folder_, rec.Name, rec.TimeStamp, rec.Size, rec.Kind);
  if (rec.Facts && walked_folder_keeps_facts_) {
    FileList.SetFacts(static_cast<size_t>(FileCount - 1), *rec.Facts);
  }
}

Result<bool> Engine::SameContent(const Dateirec& entry) const {
  if (!in_run_) {
    std::string source_scratch, copy_scratch;
    return korvisto::SameContent(StoredPath(entry.FileName, source_scratch),
                                 StoredPath(entry.Destname, copy_scratch), CopiesFrom);
  }
  if (!prefetch_) {
    prefetch_ = std::make_unique<ContentPrefetch>(
        FileList, FileCount, FileIndex, ContentLookahead{}, BackupTrees(), CopyThreads, CopiesFrom);
  }
  return prefetch_->SameContent(FileIndex, entry);
}

void Engine::ReportEntryFailure(RunKind run, const Dateirec& entry, const Failure& failure) {
  Report({.kind = RunEventKind::kError,
          .run = run,
          .path = entry.FileName,
          .other = entry.Destname,
          .reason = failure});
}

void Engine::Report(const RunEvent& event) {
  if (!held_.empty() && !reporting_held_) {
    held_.push_back({FileIndex, event, nullptr});
    return;
  }
  Tally.Count(event);
  const std::string line = FormatLogLine(event, Now(), locale_);
  RunMessages.Add(line);
  for (const RunEventListener& listener : listeners_) listener(event, line);
}

void Engine::HoldEvents(std::shared_ptr<CopyJob> job, int64_t bytes, CopyPool& pool) {
  held_pool_ = &pool;
  held_.push_back({FileIndex, {.kind = RunEventKind::kCopied, .size = bytes}, std::move(job)});
  ++held_copies_;
  if (pool.Pending() > kHeldCopies || (pool.Pending() > 1 && pool.PendingBytes() > kHeldBytes)) {
    // Room for a few more at once, so that the pool wakes this thread once for many copies.
    while (!pool.WaitForRoom(kHeldCopies - kHeldCopies / 4, kHeldBytes - kHeldBytes / 8,
                             static_cast<int>(kMessageIntervalMs))) {
      host_.ProcessMessages();
    }
    ReportHeld(false);
  }
  while (held_copies_ > kHeldInOrder) {
    // Waits for the oldest copy only: everything before it is reported already.
    WaitForCopy(*held_.front().job);
    ReportHeld(false);
  }
}

int32_t Engine::ShownIndex() const {
  if (reporting_held_) return reporting_index_;
  return held_.empty() ? FileIndex : held_.front().index;
}

void Engine::WaitForCopy(const CopyJob& job) {
  while (!held_pool_->Wait(job, static_cast<int>(kMessageIntervalMs))) host_.ProcessMessages();
}

void Engine::ReportHeld(bool wait) {
  reporting_held_ = true;
  while (!held_.empty()) {
    Held& first = held_.front();
    reporting_index_ = first.index;
    if (first.job) {
      if (!first.job->done) {
        if (!wait) break;
        WaitForCopy(*first.job);
      }
      --held_copies_;
      const std::shared_ptr<CopyJob> job = std::move(first.job);
      held_.pop_front();
      if (!job->skipped) job->finish(job->result);
    } else {
      const RunEvent event = std::move(first.event);
      held_.pop_front();
      Report(event);
    }
  }
  reporting_held_ = false;
}

void Engine::AddListener(RunEventListener listener) { listeners_.push_back(std::move(listener)); }

namespace {

// Marks the engine as taking its catalogue, and ends the run's content prefetch with the loop.
class CatalogueLoop {
 public:
  CatalogueLoop(bool& in_run, std::unique_ptr<ContentPrefetch>& prefetch)
      : in_run_(in_run), prefetch_(prefetch) {
    in_run_ = true;
  }
  ~CatalogueLoop() {
    prefetch_.reset();
    in_run_ = false;
  }
  CatalogueLoop(const CatalogueLoop&) = delete;
  CatalogueLoop& operator=(const CatalogueLoop&) = delete;

 private:
  bool& in_run_;
  std::unique_ptr<ContentPrefetch>& prefetch_;
};

// Takes the entries from 0 to FileCount - 1 with `step`, FileIndex the entry at hand, and lets
// the host process messages after every 100th entry and after any other that ends when
// kMessageIntervalMs have passed since it last did so. Stops after the entry at which AbortRun is
// set; returns whether it did. FileIndex is then one past the last entry taken.
bool TakeEntries(Engine& engine, const std::function<void(int32_t)>& step) {
  MessageClock messages(engine.host());
  while (engine.FileIndex < engine.FileCount) {
    step(engine.FileIndex);
    ++engine.FileIndex;
    if (engine.FileIndex % 100 == 0) {
      messages.Process();
    } else {
      messages.ProcessWhenDue();
    }
    if (engine.AbortRun) return true;
  }
  return false;
}

}  // namespace

bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                  const std::function<bool(int32_t)>& step, const std::function<bool()>& conclude) {
  const CatalogueLoop loop(engine.in_run_, engine.prefetch_);
  // Nothing is held from a run that ended early by an exception.
  engine.held_.clear();
  engine.held_copies_ = 0;
  // The scan's helper threads (the walk ahead and its looks ahead) allocated in arenas of their
  // own (glibc gives each thread one), and what they freed stays there, out of reach of the run's
  // thread, whose catalogue and log grow; so do the copying threads' arenas until the end step,
  // where the run's memory peaks. Measured on 1 000 000 files: 3.5 MB less at the peak of a backup
  // with nothing changed and 4 MB less at that of a first backup, for about a millisecond. (One
  // arena for all threads saved as much, but made the copying threads wait on its lock: a first
  // backup of 100 000 files took 25 % longer.)
  ReturnFreedMemory();
  // Listeners that show the run's place find it at its first entry.
  engine.FileIndex = 0;
  engine.Report({.kind = RunEventKind::kRunStarted, .run = run});
  bool stopped = TakeEntries(engine, [&](int32_t index) {
    if (step(index)) DelayWithMessages(pause_ms, engine.host());
    engine.ReportHeld(false);
  });
  // The copies handed on before a stop are made: no more than about a second's work is held.
  engine.ReportHeld(true);
  engine.held_pool_ = nullptr;
  stopped = stopped || engine.AbortRun;
  ReturnFreedMemory();
  const bool concluded = !conclude || conclude();
  engine.Report({.kind = stopped ? RunEventKind::kRunStopped : RunEventKind::kRunFinished,
                 .run = run,
                 .count = engine.ResultCount});
  if (engine.Tally.not_stored > 0) {
    engine.Report(
        {.kind = RunEventKind::kNotStoredSummary, .run = run, .count = engine.Tally.not_stored});
  }
  return !stopped && concluded;
}

bool LookAtCatalogue(Engine& engine, const std::function<void(int32_t)>& look) {
  engine.FileIndex = 0;
  return !TakeEntries(engine, look);
}

Caption AtFileCaption(const Engine& engine, RunKind run) {
  return {.kind = Caption::Kind::kAtFile,
          .run = run,
          .count = engine.ShownIndex(),
          .total = engine.FileCount};
}

Caption FinishCaption(const Engine& engine, RunKind run) {
  return {.kind = Caption::Kind::kFinished,
          .run = run,
          .count = engine.ResultCount,
          .total = engine.FileIndex,
          .tally = engine.Tally};
}

}  // namespace korvisto
