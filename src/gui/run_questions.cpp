/*
 * Builds the texts of two yes-or-no questions and returns them; asking them and acting on the
 * answer is the caller's part. Both functions turn catalogue indices into entries of
 * engine.FileList, so the indices must be valid positions there. The totals cover the whole list,
 * while the names stop after kNamesShown. Paths pass through Name, which escapes them for display,
 * and NameLines sets them below the sentence.
 */
#include "gui/run_questions.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "gui/counted.h"

namespace korvisto::gui {
namespace {

// Each of `names` on a line of its own, the first kNamesShown of `count` of them, then "…".
QString NameLines(const QStringList& names, size_t count) {
  QString lines;
  for (const QString& name : names) lines += QLatin1Char('\n') + name;
  // `names` is already cut short, so only `count` can tell that more exist: 5 files give five
  // lines and no "…", 6 files give five lines and the "…".
  if (count > kNamesShown) lines += QStringLiteral("\n…");
  return lines;
}

QString Name(const std::string& path) { return QString::fromStdString(EscapeName(path)); }

}  // namespace

QString CleanQuestion(const Engine& engine, const std::vector<int32_t>& to_delete) {
  QStringList names;
  for (size_t i = 0; i < std::min(to_delete.size(), kNamesShown); ++i) {
    names << Name(engine.FileList[static_cast<size_t>(to_delete[i])].FileName);
  }
  const auto count = static_cast<qint64>(to_delete.size());
  return Counted(count, QObject::tr("%1 file of the backup will be deleted, its source is gone:"),
                 QObject::tr("%1 files of the backup will be deleted, their sources are gone:")) +
         NameLines(names, to_delete.size()) + QLatin1Char('\n') + QObject::tr("Delete them?");
}

QString RestoreQuestion(const Engine& engine, const QString& mode_name, const std::string& root,
                        const std::vector<PlannedRestore>& plan) {
  qint64 added = 0;
  qint64 replaced = 0;
  qint64 bytes = 0;
  QStringList places;
  // Goes through the whole plan even after `places` is full, since the counts and the byte sum
  // must cover every write.
  for (const PlannedRestore& write : plan) {
    const Dateirec& entry = engine.FileList[static_cast<size_t>(write.index)];
    (write.action == RestoreAction::kReplace ? replaced : added) += 1;
    bytes += entry.Filelen;
    // The run writes each file at its source path below the root.
    if (static_cast<size_t>(places.size()) < kNamesShown) {
      // The joined path can hold a doubled "/", for instance when the root is "/" itself.
      places << Name(WithSingleDelimiters(root + "/" + entry.Destname));
    }
  }
  QStringList parts;
  if (added > 0) {
    parts << Counted(added, QObject::tr("writes %1 new file"), QObject::tr("writes %1 new files"));
  }
  if (replaced > 0) {
    parts << Counted(replaced, QObject::tr("replaces %1 file that is there"),
                     QObject::tr("replaces %1 files that are there"));
  }
  // One arg call with all four texts fills the places in a single pass, so a "%1" inside a folder
  // name stays as it is.
  return QObject::tr("The restore (%1) %2 (%3) below %4:")
             .arg(mode_name, parts.join(QObject::tr(" and ")), QLocale().formattedDataSize(bytes),
                  QString::fromStdString(root)) +
         NameLines(places, plan.size()) + QLatin1Char('\n') + QObject::tr("Restore them?");
}

}  // namespace korvisto::gui
