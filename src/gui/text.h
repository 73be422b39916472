// Text between the core (UTF-8 byte strings) and Qt (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace korvisto::gui {

inline QString FromStd(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) { return text.toStdString(); }

}  // namespace korvisto::gui
