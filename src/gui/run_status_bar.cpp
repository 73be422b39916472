/*
 * Shows the progress of the engine's commands and, below it, the last result. RunProgress reports
 * each change of stage to StageChanged, which shows or hides the progress widgets and starts or
 * stops the refresh timer; between changes that timer calls Refresh, which reads the current
 * numbers from RunProgress. The lowest line belongs to ShowLastBackup until RunProgress holds an
 * outcome, and to the outcome from then on.
 */
#include "gui/run_status_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "gui/counted.h"
#include "gui/shown_dates.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

constexpr int kRefreshMs = 250;
constexpr int kAgeMs = 60 * 1000;

// A label that takes the room the bar gives it, however long its text.
QLabel* NewLabel(const QString& name, const QString& accessible_name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAccessibleName(accessible_name);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Plain text keeps a file name that looks like markup from being rendered as such.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// now_ is declared before progress_ and so is copied from `clocks` before the move empties it;
// swapping the two members would break this.
RunStatusBar::RunStatusBar(Engine& engine, Locale locale, QWidget* parent, ProgressClocks clocks)
    : QStatusBar(parent),
      locale_(WithFourDigitYears(std::move(locale))),
      now_(clocks.now),
      progress_(
          engine, [this] { StageChanged(); }, std::move(clocks)) {
  setObjectName(QStringLiteral("RunStatusBar"));
  setSizeGripEnabled(false);
  // A permanent widget: the tips that menus show in a status bar must not hide the progress.
  auto* panel = new QWidget(this);
  auto* rows = new QVBoxLayout(panel);
  // Room below the last line, so that its descenders do not touch the window's lower edge.
  rows->setContentsMargins(0, 0, 0, fontMetrics().descent());
  rows->setSpacing(2);
  auto* progress_row = new QHBoxLayout;
  bar_ = new QProgressBar(panel);
  bar_->setObjectName(QStringLiteral("RunProgressBar"));
  bar_->setAccessibleName(tr("Run progress"));
  // Steps of a thousandth move the bar more smoothly than the whole percents it prints: a value of
  // 420 shows as 42%.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(true);
  bar_->setFormat(QStringLiteral("%p%"));
  bar_->setMaximumWidth(160);
  detail_ = NewLabel(QStringLiteral("RunDetail"), tr("Files and bytes done"), panel);
  progress_row->addWidget(bar_);
  progress_row->addWidget(detail_, 1);
  file_ = NewLabel(QStringLiteral("CurrentFile"), tr("Current file"), panel);
  last_ = NewLabel(QStringLiteral("LastResult"), tr("Last run"), panel);
  // A narrow window breaks these lines at their blanks; the file's path is shortened instead.
  detail_->setWordWrap(true);
  last_->setWordWrap(true);
  rows->addLayout(progress_row);
  rows->addWidget(file_);
  rows->addWidget(last_);
  addPermanentWidget(panel, 1);
  connect(&refresh_, &QTimer::timeout, this, &RunStatusBar::Refresh);
  connect(&age_, &QTimer::timeout, this, [this] { ShowLastBackup(last_backup_); });
  // Needs all the widgets above, and brings them to the current stage: when idle, the progress row
  // and the file line start hidden.
  StageChanged();
}

// Also the slot of age_, which passes the same moment again so that its age is worked out anew.
// Once a run has left an outcome, the next tick stops the timer instead of overwriting that
// outcome.
void RunStatusBar::ShowLastBackup(TDateTime moment) {
  last_backup_ = moment;
  if (progress_.last()) {
    age_.stop();
    return;
  }
  last_->setText(LastBackupText(moment, now_(), locale_));
  age_.start(kAgeMs);
}

void RunStatusBar::CommandEnded() {
  stopping_ = false;
  progress_.CommandEnded();
}

void RunStatusBar::Stopping() {
  // Without this check a stop asked for while idle would leave the flag set, and the next run
  // would start out as "Stopping".
  if (progress_.stage() == RunProgress::Stage::kIdle) return;
  stopping_ = true;
  Refresh();
}

void RunStatusBar::Asking() { progress_.CommandEnded(); }

void RunStatusBar::StageChanged() {
  const bool busy = progress_.stage() != RunProgress::Stage::kIdle;
  bar_->setVisible(busy);
  detail_->setVisible(busy);
  file_->setVisible(busy);
  if (busy) {
    refresh_.start(kRefreshMs);
  } else {
    refresh_.stop();
    stopping_ = false;
  }
  // Without an outcome the line is left alone, so the date of the last backup stays while the
  // first run is going on.
  if (const std::optional<RunOutcome>& last = progress_.last()) {
    last_->setText(OutcomeText(*last, locale_));
  }
  Refresh();
}

void RunStatusBar::Refresh() {
  QString detail;
  QString file;
  switch (progress_.stage()) {
    case RunProgress::Stage::kIdle:
      return;
    case RunProgress::Stage::kScanning:
      // No total is known yet: the bar moves to and fro.
      bar_->setRange(0, 0);
      detail = Counted(progress_.files_found(), tr("Searching: %1 file found"),
                       tr("Searching: %1 files found"));
      break;
    case RunProgress::Stage::kRunning: {
      const RunPosition position = progress_.Sample();
      // Takes back the range 0 to 0 of the scan, which would keep the bar moving to and fro
      // whatever its value.
      bar_->setRange(0, 1000);
      bar_->setValue(position.per_mille);
      detail = PositionText(position);
      file = FromStd(position.current_file);
      break;
    }
  }
  if (stopping_) detail = tr("Stopping after the current file…") + QStringLiteral(" · ") + detail;
  detail_->setText(detail);
  // The label may show only part of the path, so the tip and the accessible description carry all
  // of it. During a scan `file` is empty, which clears the path of an earlier run.
  file_->setToolTip(file);
  file_->setAccessibleDescription(file);
  // Shortened to the width the label has now; after a resize the next refresh fits it again.
  file_->setText(file_->fontMetrics().elidedText(file, Qt::ElideMiddle, file_->width()));
}

}  // namespace korvisto::gui
