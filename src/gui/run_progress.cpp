/*
 * Follows a command through the stages idle, scanning and running, and words its position and
 * outcome. Events push stage changes, totals and outcomes into the object and then call changed_,
 * whereas the position is pulled: the display calls Sample repeatedly, and each call reads the
 * engine's index and records how much work is done. The estimate of the time left rests on these
 * samples alone, so it needs regular calls during a run. The text functions take finished values
 * and keep no state.
 */
#include "gui/run_progress.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/base/date_time.h"
#include "core/platform/clock.h"
#include "gui/counted.h"
#include "gui/run_notifications.h"
#include "gui/text.h"

namespace korvisto::gui {

ProgressClocks SystemClocks() {
  // A steady clock does not jump when the system time is set, so elapsed times cannot turn
  // negative. Its zero point is arbitrary; only differences between readings mean anything.
  return {[] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
          },
          [] { return Now(); }};
}

RunProgress::RunProgress(Engine& engine, std::function<void()> changed, ProgressClocks clocks)
    : engine_(engine), changed_(std::move(changed)), clocks_(std::move(clocks)) {
  engine_.AddListener([this](const RunEvent& event, const std::string&) { Heard(event); });
}

void RunProgress::Heard(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::kBackupSearch:
    case RunEventKind::kRestoreSearch:
      // A command scans one folder after another; the count goes on over all of them.
      if (stage_ != Stage::kScanning) files_found_ = 0;
      SetStage(Stage::kScanning);
      return;
    case RunEventKind::kFilesFound:
      // Replaces the old value and adds nothing, so the event's count is taken as the total so
      // far.
      files_found_ = event.count;
      if (changed_) changed_();
      return;
    case RunEventKind::kRunStarted:
      run_ = event.run;
      started_ms_ = clocks_.monotonic_ms();
      // Never negative, because it is the upper bound of the clamp in Sample, which requires that
      // it not lie below 0.
      files_total_ = std::max(engine_.FileCount, 0);
      bytes_total_ = 0;
      for (int32_t i = 0; i < files_total_; ++i) {
        bytes_total_ += engine_.FileList[static_cast<size_t>(i)].Filelen;
      }
      counted_ = 0;
      bytes_counted_ = 0;
      paces_.clear();
      // Comes last because changed_ may call Sample at once, which needs the new totals and an
      // empty paces_.
      SetStage(Stage::kRunning);
      return;
    case RunEventKind::kRunFinished:
    case RunEventKind::kRunStopped:
      // Copies the tally, so the outcome stays as it was when the engine counts the next run. It
      // is set before SetStage, whose callback may read last().
      last_ = RunOutcome{
          .run = event.run,
          .end = event.kind == RunEventKind::kRunFinished ? RunEnd::kFinished : RunEnd::kStopped,
          .tally = engine_.Tally,
          .at = clocks_.now()};
      SetStage(Stage::kIdle);
      return;
    case RunEventKind::kDriveSummary:
      // It follows the run's end: the outcome shows it too.
      if (last_) last_->tally.from_drive = engine_.Tally.from_drive;
      if (changed_) changed_();
      return;
    default:
      return;
  }
}

void RunProgress::SetStage(Stage stage) {
  stage_ = stage;
  if (changed_) changed_();
}

void RunProgress::CommandEnded() {
  // After a run's end the stage is idle already, and changed_ is not called a second time.
  if (stage_ != Stage::kIdle) SetStage(Stage::kIdle);
}

namespace {

// Work per millisecond from `from` to `to`.
double Pace(const auto& from, const auto& to) {
  // Needs to.ms > from.ms; SecondsLeft ensures it by keeping sample times strictly increasing and
  // by refusing a middle sample that is the first or the last.
  return static_cast<double>(to.work - from.work) / static_cast<double>(to.ms - from.ms);
}

}  // namespace

RunPosition RunProgress::Sample() {
  RunPosition position;
  position.run = run_;
  position.files_total = files_total_;
  position.bytes_total = bytes_total_;
  // An index equal to files_total_ means that all entries are gone through; there is no current
  // file then.
  const int32_t index = std::clamp(engine_.ShownIndex(), 0, files_total_);
  if (index < counted_) {
    // Back to an earlier entry: what was measured before says nothing of the pace from here.
    counted_ = 0;
    bytes_counted_ = 0;
    paces_.clear();
  }
  // Adds only the entries passed since the last sample, so frequent calls do not sum the catalogue
  // anew.
  for (; counted_ < index; ++counted_) {
    bytes_counted_ += engine_.FileList[static_cast<size_t>(counted_)].Filelen;
  }
  position.files_done = index;
  position.bytes_done = bytes_counted_;
  if (index < files_total_) {
    position.current_file = engine_.FileList[static_cast<size_t>(index)].FileName;
  }
  const int64_t work = RunWork(index, bytes_counted_);
  const int64_t total = RunWork(files_total_, bytes_total_);
  // Example: 4 files of 256 KiB each make a total of 2 MiB of work, as each file counts 256 KiB
  // extra; after one file 512 KiB are done, which gives 250. Doubles keep the product with 1000
  // from overflowing, and an empty catalogue gives 0.
  position.per_mille =
      total > 0
          ? static_cast<int32_t>(static_cast<double>(work) * 1000 / static_cast<double>(total))
          : 0;
  const int64_t now_ms = clocks_.monotonic_ms();
  const int64_t elapsed_ms = now_ms - started_ms_;
  if (elapsed_ms >= 1000) position.bytes_per_second = position.bytes_done * 1000 / elapsed_ms;
  position.seconds_left = SecondsLeft(now_ms, work, total);
  return position;
}

std::optional<int64_t> RunProgress::SecondsLeft(int64_t now_ms, int64_t work, int64_t total) {
  // Two samples in the same millisecond would make Pace divide by zero, so the newer one replaces
  // the older.
  if (!paces_.empty() && paces_.back().ms >= now_ms) paces_.pop_back();
  paces_.push_back({now_ms, work});
  // The oldest sample kept is the last one at or before the window's start.
  while (paces_.size() > 2 && paces_[1].ms <= now_ms - kPaceWindowMs) paces_.pop_front();
  if (work >= total) return 0;
  const WorkAt& oldest = paces_.front();
  if (now_ms - oldest.ms < kSteadyMs) return std::nullopt;
  const int64_t middle_ms = oldest.ms + (now_ms - oldest.ms) / 2;
  const auto middle = std::find_if(paces_.begin(), paces_.end(),
                                   [middle_ms](const WorkAt& at) { return at.ms >= middle_ms; });
  // Without a sample strictly between the ends, one half would have no length and no pace. This
  // happens when calls were too sparse.
  if (middle == paces_.begin() || middle == paces_.end() - 1) return std::nullopt;
  const double older = Pace(oldest, *middle);
  const double newer = Pace(*middle, paces_.back());
  const double pace = Pace(oldest, paces_.back());
  // Paces of 100 and 80 differ by 20, within a quarter of 100, and pass; 100 and 70 differ by 30
  // and give no estimate. A pace of 0 is refused before it can become the divisor below.
  if (pace <= 0 || std::abs(older - newer) > kSteadiness * std::max(older, newer)) {
    return std::nullopt;
  }
  // The pace is work per millisecond, hence the division by 1000 to get seconds.
  return std::llround(static_cast<double>(total - work) / pace / 1000);
}

QString TimeLeftText(int64_t seconds) {
  // The rest below the smaller unit is cut off: 7325 seconds give "about 2 h 02 min", and the 5
  // seconds are dropped.
  if (seconds >= 3600) {
    return QObject::tr("about %1 h %2 min")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
  }
  if (seconds >= 60) {
    return QObject::tr("about %1 min %2 s")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  return QObject::tr("about %1 s").arg(seconds);
}

QString PositionText(const RunPosition& position) {
  const QLocale locale;
  QStringList parts;
  // The total is %1 although it is printed second, because it decides between singular and plural;
  // the files done then fill %2.
  parts << Counted(position.files_total, QObject::tr("%2 of %1 file"),
                   QObject::tr("%2 of %1 files"))
               .arg(position.files_done);
  parts << QObject::tr("%1 of %2")
               .arg(locale.formattedDataSize(position.bytes_done))
               .arg(locale.formattedDataSize(position.bytes_total));
  if (position.bytes_per_second) {
    parts << QObject::tr("%1/s").arg(locale.formattedDataSize(*position.bytes_per_second));
  }
  if (position.seconds_left) {
    parts << QObject::tr("%1 left").arg(TimeLeftText(*position.seconds_left));
  }
  return parts.join(QStringLiteral(" · "));
}

QString ErrorsText(const RunTally& tally) {
  return tally.errors > 0
             ? Counted(tally.errors, QObject::tr(", %1 error"), QObject::tr(", %1 errors"))
             : QString();
}

QString OutcomeText(const RunOutcome& outcome, const Locale& locale) {
  const QString when = FromStd(DateTimeToStr(outcome.at, locale));
  const QString end = outcome.end == RunEnd::kFinished ? QObject::tr("%1 finished %2: %3")
                                                       : QObject::tr("%1 stopped %2: %3");
  // The three texts go in with a single arg() call, so a "%" sequence inside one of them is not
  // mistaken for a marker.
  return end.arg(RunName(outcome.run), when, RunResult(outcome.run, outcome.tally)) +
         ErrorsText(outcome.tally);
}

QString StoppedCaption(const RunOutcome& outcome) {
  return QObject::tr("%1 stopped: %2")
             .arg(RunName(outcome.run), RunCount(outcome.run, outcome.tally)) +
         ErrorsText(outcome.tally);
}

}  // namespace korvisto::gui
