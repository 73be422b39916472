// How the window shows dates: with four-digit years, the start of a run, and the moment of the
// last backup as "Last backup: today 09:14 (2 hours ago)".
#pragma once

#include <QString>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"

namespace korvisto::gui {

// `locale` with every two-digit year of its date format shown with four digits (%y as %Y).
Locale WithFourDigitYears(Locale locale);

// `moment` in the short date format of `locale` with a four-digit year, a blank and its long
// time format: "20.12.2026 18:00:00".
QString ShownMoment(TDateTime moment, const Locale& locale);

// When the run of the folder `stamp` (RunStamp) started, as ShownMoment shows it; a name that is
// no run's stamp as it stands.
QString RunStartText(const std::string& stamp, const Locale& locale);

// The last backup at `backup` (kNoBackupYet: "No backup yet") seen at `now`: "today" or
// "yesterday" for those days, else the date in the short date format of `locale` with a
// four-digit year; the hour and minute in its time format unless `backup` is a date alone
// (midnight); and how long ago, in minutes, hours or days ("just now" within a minute). A backup
// later than `now` is named without how long ago.
QString LastBackupText(TDateTime backup, TDateTime now, const Locale& locale);

}  // namespace korvisto::gui
