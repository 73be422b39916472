// Hints are texts of a title and a body separated by "|"; they are shown as tooltips with the
// title in bold over the body.
#pragma once

#include <QString>

class QWidget;

namespace korvisto::gui {

// The rich-text tooltip for `hint` ("Title|Body").
QString HintToolTip(const QString& hint);

// Gives `widget` the tooltip of `hint`, and its body as the plain-text description that screen
// readers read (they would read the tooltip's markup).
void SetHint(QWidget& widget, const QString& hint);

// The body of `hint`: the text after its first "|", or all of it without one. For places that
// show the title themselves, such as the tray, which names the program.
QString HintBody(const QString& hint);

}  // namespace korvisto::gui
