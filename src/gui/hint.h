// Hints are texts of a title and a body separated by "|"; they are shown as tooltips with the
// title in bold over the body.
#pragma once

#include <QString>

namespace korvisto::gui {

// The rich-text tooltip for `hint` ("Title|Body").
QString HintToolTip(const QString& hint);

// The body of `hint`: the text after its first "|", or all of it without one. For places that
// show the title themselves, such as the tray, which names the program.
QString HintBody(const QString& hint);

}  // namespace korvisto::gui
