// Text between the core (UTF-8 byte strings) and Qt (QString).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/base/text_encoding.h"

namespace korvisto::gui {

inline QString FromStd(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) { return text.toStdString(); }

// A path as the user reads it: names that are no valid UTF-8 escaped (EscapeName).
inline QString ShownPath(std::string_view path) { return FromStd(EscapeName(path)); }

}  // namespace korvisto::gui
