#include "gui/run_progress.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <chrono>

#include "core/base/date_time.h"
#include "core/platform/clock.h"
#include "gui/counted.h"
#include "gui/run_notifications.h"
#include "gui/text.h"

namespace korvisto::gui {

ProgressClocks SystemClocks() {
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
      files_found_ = event.count;
      if (changed_) changed_();
      return;
    case RunEventKind::kRunStarted:
      run_ = event.run;
      started_ms_ = clocks_.monotonic_ms();
      files_total_ = std::max(engine_.FileCount, 0);
      bytes_total_ = 0;
      for (int32_t i = 0; i < files_total_; ++i) {
        bytes_total_ += engine_.FileList[static_cast<size_t>(i)].Filelen;
      }
      counted_ = 0;
      bytes_counted_ = 0;
      SetStage(Stage::kRunning);
      return;
    case RunEventKind::kRunFinished:
    case RunEventKind::kRunStopped:
      last_ = RunOutcome{
          .run = event.run,
          .end = event.kind == RunEventKind::kRunFinished ? RunEnd::kFinished : RunEnd::kStopped,
          .tally = engine_.Tally,
          .at = clocks_.now()};
      SetStage(Stage::kIdle);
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
  if (stage_ != Stage::kIdle) SetStage(Stage::kIdle);
}

RunPosition RunProgress::Sample() {
  RunPosition position;
  position.run = run_;
  position.files_total = files_total_;
  position.bytes_total = bytes_total_;
  const int32_t index = std::clamp(engine_.ShownIndex(), 0, files_total_);
  if (index < counted_) {
    counted_ = 0;
    bytes_counted_ = 0;
  }
  for (; counted_ < index; ++counted_) {
    bytes_counted_ += engine_.FileList[static_cast<size_t>(counted_)].Filelen;
  }
  position.files_done = index;
  position.bytes_done = bytes_counted_;
  if (index < files_total_) {
    position.current_file = engine_.FileList[static_cast<size_t>(index)].FileName;
  }
  const int64_t elapsed_ms = clocks_.monotonic_ms() - started_ms_;
  if (elapsed_ms < 1000) return position;
  position.bytes_per_second = position.bytes_done * 1000 / elapsed_ms;
  // By bytes where the files have any, else by files.
  const bool by_bytes = bytes_total_ > 0;
  const int64_t done = by_bytes ? position.bytes_done : position.files_done;
  const int64_t total = by_bytes ? bytes_total_ : files_total_;
  if (done > 0) {
    position.seconds_left =
        static_cast<int64_t>(static_cast<double>(elapsed_ms) / 1000 *
                             static_cast<double>(total - done) / static_cast<double>(done));
  }
  return position;
}

QString TimeLeftText(int64_t seconds) {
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

namespace {

// ", 2 errors" when steps failed, else "".
QString ErrorsText(const RunTally& tally) {
  return tally.errors > 0
             ? Counted(tally.errors, QObject::tr(", %1 error"), QObject::tr(", %1 errors"))
             : QString();
}

}  // namespace

QString OutcomeText(const RunOutcome& outcome, const Locale& locale) {
  const QString when = FromStd(DateTimeToStr(outcome.at, locale));
  const QString end = outcome.end == RunEnd::kFinished ? QObject::tr("%1 finished %2: %3")
                                                       : QObject::tr("%1 stopped %2: %3");
  return end.arg(RunName(outcome.run), when, RunResult(outcome.run, outcome.tally)) +
         ErrorsText(outcome.tally);
}

QString StoppedCaption(const RunOutcome& outcome) {
  return QObject::tr("%1 stopped: %2")
             .arg(RunName(outcome.run), RunResult(outcome.run, outcome.tally)) +
         ErrorsText(outcome.tally);
}

}  // namespace korvisto::gui
