/*
 * Splits a hint at its first bar into title and body, for tooltips and screen readers.
 */
#include "gui/hint.h"

#include <QWidget>

namespace korvisto::gui {

QString HintToolTip(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  if (bar < 0) return hint.toHtmlEscaped();
  return QStringLiteral("<b>%1</b><br>%2")
      .arg(hint.left(bar).toHtmlEscaped(), hint.mid(bar + 1).toHtmlEscaped());
}

void SetHint(QWidget& widget, const QString& hint) {
  widget.setToolTip(HintToolTip(hint));
  widget.setAccessibleDescription(HintBody(hint));
}

// Without a bar indexOf gives -1, so mid starts at 0 and returns everything.
QString HintBody(const QString& hint) { return hint.mid(hint.indexOf(QLatin1Char('|')) + 1); }

}  // namespace korvisto::gui
