// The moment whose state the versions window shows: "As it is now", the start of each kept run
// as a quick pick, or any date and time, typed or taken from a calendar.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/runs/versions.h"

class QComboBox;
class QDateTimeEdit;

namespace korvisto::gui {

// A moment to the second as the date-time field shows it, in local time, and back.
QDateTime ToQDateTime(TDateTime moment);
TDateTime FromQDateTime(const QDateTime& moment);

// A label ("As of:", Alt+S), a list of choices and a date-time field in one row. The list holds
// "As it is now" (the default), "Before the run of …" for each kept run, newest first, and
// "Another moment", which the field's date and time stand for (YYYY-MM-DD HH:MM:SS, as
// korvisto-cli --as-of takes it) and which starts at the present moment. A run's pick shows its
// start in the field; a moment typed in the field (Enter, or leaving it) picks the run that
// started then where there is one, else "Another moment". The field is disabled while the list
// says "As it is now".
class MomentChooser : public QWidget {
  Q_OBJECT

 public:
  explicit MomentChooser(QWidget* parent = nullptr);

  // Offers the starts of `runs` (oldest first, as ListRunFolders gives them) as quick picks,
  // shown in the formats of `locale`. The moment chosen stays.
  void SetRuns(const std::vector<RunFolder>& runs, const Locale& locale);

  // The moment chosen; nullopt for "As it is now".
  std::optional<TDateTime> moment() const;
  // Chooses `moment` (nullopt: "As it is now") as the user would, without telling chosen().
  void SetMoment(std::optional<TDateTime> moment);

  QComboBox* picks() const { return picks_; }
  QDateTimeEdit* field() const { return field_; }

 signals:
  // The user chose another moment, from the list or in the field.
  void chosen();

 private:
  void Picked();
  void Typed();
  // Selects the pick for moment_ ("Another moment" when other_, else the run that started then
  // where there is one) and shows it in the field, enabled unless it is "As it is now".
  void Select();

  QComboBox* picks_ = nullptr;
  QDateTimeEdit* field_ = nullptr;
  std::optional<TDateTime> moment_;
  bool other_ = false;  // "Another moment" was picked, whatever run started at moment_
};

}  // namespace korvisto::gui
