// Text between the core (UTF-8 byte strings) and Qt (QString).
#pragma once

#include <QString>
#include <string>

namespace korvisto::gui {

inline QString FromStd(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStd(const QString& text) { return text.toStdString(); }

}  // namespace korvisto::gui
