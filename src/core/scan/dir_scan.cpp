#include "core/scan/dir_scan.h"

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/scan/walk_ahead.h"

namespace korvisto {

void DelayWithMessages(int32_t milliseconds, Host& host) {
  if (milliseconds < 1) return;
  const uint32_t start = GetTickCount();
  uint32_t now;
  do {
    now = GetTickCount();
    host.ProcessMessages();
    SleepMs(1);
  } while (now - start < static_cast<uint32_t>(milliseconds));
}

namespace {

// Completes the facts of the files of `step` (each holding its source alone) with the entries
// at their copies' places.
void LookAtCopies(CopyLookup& copies, WalkStep& step) {
  if (step.path.empty()) return;
  copies.EnterFolder(step.path);
  for (SearchRec& file : step.files) file.Facts->copy = copies.Look(file.Name);
}

// Hands one step of a walk to the callbacks; returns whether the walk goes on.
bool Deliver(const WalkStep& step, const EntryCallback& entry, const WalkRules& rules) {
  if (rules.report) {
    for (const RunEvent& event : step.events) rules.report(event);
  }
  for (const SearchRec& file : step.files) {
    if (!entry(step.path, file)) return false;
  }
  return true;
}

}  // namespace

void ScanTree(const std::string& folder, const std::string& mask, int32_t pause_ms, Host& host,
              const EntryCallback& entry, const WalkRules& rules) {
  if (folder.empty()) return;
  const std::string start = IncludeTrailingPathDelimiter(folder);
  WalkAhead walk(start, mask, rules, pause_ms);
  const std::function<void()> waiting = [&host] { host.ProcessMessages(); };
  WalkStep step;
  while (walk.Next(step, waiting)) {
    if (rules.copies) LookAtCopies(*rules.copies, step);
    if (!Deliver(step, entry, rules)) return;
  }
}

}  // namespace korvisto
