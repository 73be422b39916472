// Counts in the window's own texts: "1 file", "2 files".
#pragma once

#include <QString>

namespace korvisto::gui {

// `one` when `count` is 1, else `many`, each with %1 replaced by `count`. Both texts come
// translated from the caller: Counted(n, tr("%1 file"), tr("%1 files")).
inline QString Counted(qint64 count, const QString& one, const QString& many) {
  return (count == 1 ? one : many).arg(count);
}

}  // namespace korvisto::gui
