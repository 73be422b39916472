#include "gui/past_state_tree.h"

#include <QHeaderView>
#include <QLocale>
#include <QObject>
#include <QTreeWidget>
#include <cstdint>
#include <unordered_map>

#include "core/base/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/failure.h"
#include "gui/shown_dates.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

enum Column { kName, kSize, kModified, kKeptIn, kColumns };

// What an item holds besides its texts: its path below the place, and the index of its file in
// PastState::files (-1 for a folder).
constexpr int kPathRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;

// The folder below the place that holds `path`: "/sub" for "/sub/a.txt", "" (the place) for
// "/a.txt".
std::string ParentOf(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  if (!folder.empty()) folder.pop_back();
  return folder;
}

void SetSize(QTreeWidgetItem& item, int64_t bytes) {
  item.setText(kSize, QLocale().formattedDataSize(bytes));
  item.setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
}

// Builds the items of one state, each folder once, as its first file below it comes.
class TreeBuilder {
 public:
  TreeBuilder(QTreeWidget& tree, const PastState& state, const Locale& locale)
      : state_(state), locale_(WithFourDigitYears(locale)) {
    root_ = new QTreeWidgetItem(&tree);
    root_->setText(kName, ShownPath(state.places.source));
    Mark(*root_, "", -1);
    folders_[""] = {root_, 0};
  }

  void Add(size_t index) {
    const PastFile& file = state_.files[index];
    QTreeWidgetItem* item = root_;
    if (!file.path.empty()) {
      item = new QTreeWidgetItem(FolderItem(ParentOf(file.path)));
      const std::string name = ExtractFileName(file.path);
      item->setText(kName, file.kind == EntryKind::kLink
                               ? QObject::tr("%1 (link)").arg(ShownPath(name))
                               : ShownPath(name));
    }
    Mark(*item, file.path, static_cast<int>(index));
    SetSize(*item, file.size);
    item->setText(kModified, FromStd(DateTimeToStr(TimespecToDateTime(file.modified), locale_)));
    item->setText(kKeptIn,
                  file.stamp.empty()
                      ? QObject::tr("the backup")
                      : QObject::tr("the run of %1").arg(RunStartText(file.stamp, locale_)));
    for (std::string folder = file.path; !folder.empty();) {
      folder = ParentOf(folder);
      folders_[folder].bytes += file.size;
    }
  }

  // Gives each folder the size of the files below it; the place's item is a file's when the
  // place is one.
  void Finish() {
    for (const auto& [path, folder] : folders_) {
      if (!path.empty() || folder.item->data(0, kFileRole).toInt() < 0) {
        SetSize(*folder.item, folder.bytes);
      }
    }
    root_->setExpanded(true);
  }

 private:
  struct Folder {
    QTreeWidgetItem* item = nullptr;
    int64_t bytes = 0;
  };

  static void Mark(QTreeWidgetItem& item, const std::string& path, int file) {
    item.setData(0, kPathRole, QByteArray::fromStdString(path));
    item.setData(0, kFileRole, file);
  }

  // The item of the folder `path` below the place, made with the folders above it as needed.
  QTreeWidgetItem* FolderItem(const std::string& path) {
    if (const auto found = folders_.find(path); found != folders_.end()) return found->second.item;
    auto* item = new QTreeWidgetItem(FolderItem(ParentOf(path)));
    item->setText(kName, ShownPath(ExtractFileName(path)));
    Mark(*item, path, -1);
    folders_[path] = {item, 0};
    return item;
  }

  const PastState& state_;
  const Locale locale_;
  QTreeWidgetItem* root_ = nullptr;
  std::unordered_map<std::string, Folder> folders_;
};

// Fits the columns beside the names to the rows that show.
void FitColumns(QTreeWidget& tree) {
  for (int column = 0; column < kColumns; ++column) {
    if (column != kName) tree.resizeColumnToContents(column);
  }
}

}  // namespace

void SetUpPastStateTree(QTreeWidget& tree) {
  tree.setColumnCount(kColumns);
  tree.setHeaderLabels({QObject::tr("Name"), QObject::tr("Size"), QObject::tr("Modified"),
                        QObject::tr("Content kept in")});
  tree.setAllColumnsShowFocus(true);
  tree.header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  tree.header()->setStretchLastSection(false);
  // The rows of a folder opened count once they show.
  QObject::connect(&tree, &QTreeWidget::itemExpanded, &tree, [&tree] { FitColumns(tree); });
}

void ShowPastState(QTreeWidget& tree, const PastState& state, const Locale& locale) {
  tree.clear();
  if (state.files.empty()) return;
  TreeBuilder builder(tree, state, locale);
  for (size_t i = 0; i < state.files.size(); ++i) builder.Add(i);
  builder.Finish();
  FitColumns(tree);
}

const PastFile* PastFileOf(const PastState& state, const QTreeWidgetItem& item) {
  const int index = item.data(0, kFileRole).toInt();
  return index >= 0 && index < static_cast<int>(state.files.size()) ? &state.files[index] : nullptr;
}

std::string PastSourceOf(const PastState& state, const QTreeWidgetItem& item) {
  return state.places.source + item.data(0, kPathRole).toByteArray().toStdString();
}

QString RefusalText(const PastState& state) {
  switch (state.outcome) {
    case StateOutcome::kTold:
      return {};
    case StateOutcome::kNoHistory:
      if (!state.unread.empty()) {
        return QObject::tr(
                   "The versions folder %1 holds no run folder yet, so no earlier state "
                   "can be told (%2).")
            .arg(ShownPath(state.places.versions),
                 FromStd(ReasonText(state.unread.front().reason)));
      }
      return QObject::tr(
                 "The versions folder %1 holds no run folder yet, so no earlier state can be "
                 "told.")
          .arg(ShownPath(state.places.versions));
    case StateOutcome::kBeforeOldest:
      return QObject::tr(
                 "%1 lies before the oldest moment that the versions folder %2 can tell, "
                 "%3.")
          .arg(FromStd(MomentText(state.moment)), ShownPath(state.places.versions),
               FromStd(MomentText(state.oldest)));
  }
  return {};
}

}  // namespace korvisto::gui
