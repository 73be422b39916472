// Hints are texts of a title and a body separated by "|"; they are shown as tooltips with the
// title in bold over the body.
#pragma once

#include <QString>

namespace korvisto::gui {

// The rich-text tooltip for `hint` ("Title|Body").
QString HintToolTip(const QString& hint);

}  // namespace korvisto::gui
