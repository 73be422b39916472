/*
 * Lets the user choose the moment whose state is shown: now, before one of the runs, or any date
 * and time. The choice is held in moment_, where no value means now, and the list and the date
 * field are both set from it by Select. User input goes through Picked or Typed, which store the
 * moment, call Select and emit chosen; SetRuns and SetMoment do the same without the signal, so a
 * caller does not hear its own change.
 */
#include "gui/moment_chooser.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <cmath>

#include "core/platform/clock.h"
#include "gui/application.h"
#include "gui/shown_dates.h"

namespace korvisto::gui {
namespace {

// Whether two moments are the same second.
bool SameSecond(TDateTime a, TDateTime b) { return std::abs(a - b) * 86400 < 0.5; }

// The present moment as the field takes it, to the second: the next second, so that what was
// done within the present one counts as done.
QDateTime Present() { return ToQDateTime(Now()).addSecs(1); }

}  // namespace

// Anything finer than a second is dropped, as the field shows none.
QDateTime ToQDateTime(TDateTime moment) {
  const DateTimeParts parts = DecodeDateTime(moment);
  return {QDate(parts.year, parts.month, parts.day), QTime(parts.hour, parts.minute, parts.second)};
}

TDateTime FromQDateTime(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  return EncodeDateTime({.year = date.year(),
                         .month = date.month(),
                         .day = date.day(),
                         .hour = time.hour(),
                         .minute = time.minute(),
                         .second = time.second()});
}

MomentChooser::MomentChooser(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(tr("A&s of:"), this);
  picks_ = new QComboBox(this);
  picks_->setObjectName(QStringLiteral("AsOf"));
  picks_->setAccessibleName(tr("Moment whose state is shown"));
  picks_->setToolTip(
      tr("Show the files as they are now, as they were before a run, or at "
         "another moment"));
  picks_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  label->setBuddy(picks_);
  field_ = new QDateTimeEdit(this);
  field_->setObjectName(QStringLiteral("Moment"));
  field_->setAccessibleName(tr("Date and time of the state shown"));
  field_->setToolTip(tr("The date and time whose state is shown"));
  field_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  field_->setCalendarPopup(true);
  field_->setDateTime(Present());
  row->addWidget(label);
  row->addWidget(picks_);
  row->addWidget(field_);
  row->addStretch();
  ConnectSlot(picks_, &QComboBox::activated, this, [this] { Picked(); });
  ConnectSlot(field_, &QDateTimeEdit::editingFinished, this, [this] { Typed(); });
  // Comes last, because it calls Select, which needs both the list and the field.
  SetRuns({}, Locale{});
}

// Entry 0 is "now", the runs follow in reverse order of `runs`, and the last entry is "Another
// moment". The chosen moment is kept: if its run is no longer in the list, Select shows it under
// the last entry.
void MomentChooser::SetRuns(const std::vector<RunFolder>& runs, const Locale& locale) {
  const QSignalBlocker blocker(picks_);
  picks_->clear();
  picks_->addItem(tr("As it is now"));
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    // The start is kept as the entry's data. Picked tells a run from "Another moment" by whether
    // there is such data.
    picks_->addItem(tr("Before the run of %1").arg(ShownMoment(run->start, locale)), run->start);
  }
  picks_->addItem(tr("Another moment"));
  Select();
}

std::optional<TDateTime> MomentChooser::moment() const { return moment_; }

void MomentChooser::SetMoment(std::optional<TDateTime> moment) {
  moment_ = moment;
  other_ = false;
  Select();
}

void MomentChooser::Picked() {
  const int index = picks_->currentIndex();
  other_ = false;
  // This also covers -1, a list without a current entry.
  if (index <= 0) {
    moment_ = std::nullopt;
  } else if (const QVariant start = picks_->itemData(index); start.isValid()) {
    moment_ = start.toDouble();
  } else {
    // Another moment starts at the present one, for the field to be changed from there.
    other_ = true;
    moment_ = FromQDateTime(Present());
  }
  Select();
  emit chosen();
}

void MomentChooser::Typed() {
  const TDateTime typed = FromQDateTime(field_->dateTime());
  // editingFinished also comes when the field merely loses the focus. Without this check, leaving
  // it unchanged would emit chosen again.
  if (moment_ && SameSecond(*moment_, typed)) return;
  moment_ = typed;
  other_ = false;
  Select();
  emit chosen();
}

void MomentChooser::Select() {
  const QSignalBlocker picks_blocker(picks_);
  field_->setEnabled(moment_.has_value());
  // The field keeps its last date but is disabled, so it cannot be taken for the choice.
  if (!moment_) {
    picks_->setCurrentIndex(0);
    return;
  }
  const QSignalBlocker field_blocker(field_);
  field_->setDateTime(ToQDateTime(*moment_));
  // Starts at "Another moment" and moves to a run only on a match. With three runs there are five
  // entries: `index` starts at 4 and the loop tries 1 to 3. When other_ is set the loop is
  // skipped, so the user's pick of "Another moment" stands even if a run began in that very
  // second.
  int index = picks_->count() - 1;
  for (int run = 1; !other_ && run + 1 < picks_->count(); ++run) {
    if (SameSecond(picks_->itemData(run).toDouble(), *moment_)) index = run;
  }
  picks_->setCurrentIndex(index);
}

}  // namespace korvisto::gui
