/*
 * Turns moments into the window's date texts and keeps no state: each result comes from the
 * arguments and the installed translation. Two-digit years are widened on a copy of the locale,
 * and the last backup's text joins a day with a time and an age where they apply.
 */
#include "gui/shown_dates.h"

#include <QObject>
#include <cmath>
#include <optional>
#include <string>

#include "core/config/backup_date.h"
#include "core/config/version_keeping.h"
#include "gui/counted.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

// The search goes on behind the inserted text, so `to` may contain `from`. `from` must not be
// empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The time format of `locale` without its seconds.
std::string HoursAndMinutes(std::string format) {
  // %T and %r hide their seconds, so they are spelled out before the loop looks for them.
  ReplaceAll(format, "%T", "%H:%M:%S");
  ReplaceAll(format, "%r", "%I:%M:%S %p");
  // The bare %S comes last: taken first, it would turn "%H:%M:%S" into "%H:%M:".
  for (const char* seconds : {":%S", ".%S", "%S"}) ReplaceAll(format, seconds, "");
  return format;
}

// "(2 hours ago)" for a backup `seconds` ago, on the day `days` before today.
QString Ago(int64_t seconds, int64_t days, bool timed) {
  if (timed && seconds < 60) return QObject::tr("(just now)");
  if (timed && seconds < 3600) {
    return Counted(seconds / 60, QObject::tr("(%1 minute ago)"), QObject::tr("(%1 minutes ago)"));
  }
  if (timed && seconds < 86400) {
    return Counted(seconds / 3600, QObject::tr("(%1 hour ago)"), QObject::tr("(%1 hours ago)"));
  }
  // A date alone says enough today and yesterday.
  if (days < 2) return {};
  return Counted(days, QObject::tr("(%1 day ago)"), QObject::tr("(%1 days ago)"));
}

}  // namespace

Locale WithFourDigitYears(Locale locale) {
  // %D holds a %y, so it is expanded first and ends as %m/%d/%Y.
  ReplaceAll(locale.short_date_format, "%D", "%m/%d/%y");
  ReplaceAll(locale.short_date_format, "%y", "%Y");
  return locale;
}

QString ShownMoment(TDateTime moment, const Locale& locale) {
  const Locale shown = WithFourDigitYears(locale);
  return FromStd(
      FormatDateTime(shown.short_date_format + " " + shown.long_time_format, moment, shown));
}

QString RunStartText(const std::string& stamp, const Locale& locale) {
  const std::optional<TDateTime> start = ParseRunStamp(stamp);
  return start ? ShownMoment(*start, locale) : FromStd(stamp);
}

QString LastBackupText(TDateTime backup, TDateTime now, const Locale& locale) {
  if (backup == kNoBackupYet) return QObject::tr("No backup yet");
  const bool timed = backup != std::floor(backup);
  // Calendar days, not spans of 24 hours: a backup at 23:50 seen at 00:10 gives 1, so "yesterday",
  // while Ago gets 1200 seconds and says 20 minutes.
  const auto days = static_cast<int64_t>(std::floor(now) - std::floor(backup));
  QString when =
      days == 0 ? QObject::tr("today")
      : days == 1
          ? QObject::tr("yesterday")
          : FromStd(FormatDateTime(WithFourDigitYears(locale).short_date_format, backup, locale));
  if (timed) {
    when += QLatin1Char(' ') +
            FromStd(FormatDateTime(HoursAndMinutes(locale.long_time_format), backup, locale));
  }
  if (now >= backup) {
    // Rounded, as the fraction of a day may put two hours just below 7200 seconds, which Ago would
    // cut to 1 hour.
    const QString ago = Ago(std::llround((now - backup) * 86400), days, timed);
    if (!ago.isEmpty()) when += QLatin1Char(' ') + ago;
  }
  return QObject::tr("Last backup: %1").arg(when);
}

}  // namespace korvisto::gui
