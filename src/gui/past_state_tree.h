// The state of a file or folder at a past moment (StateAt) as the versions window shows it: a
// tree of its folders and files with their sizes, modification times and where their content
// lies now; and why a state cannot be told, in the window's language.
#pragma once

#include <QString>
#include <string>

#include "core/base/locale_formats.h"
#include "core/runs/past_state.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace korvisto::gui {

// Gives `tree` the columns that ShowPastState fills: name, size, modified, kept in.
void SetUpPastStateTree(QTreeWidget& tree);

// Fills `tree` with the files of `state` (emptied when there are none): one top-level item for
// state.places.source (its full path), below it each folder and file by its name in the state's
// order (in each folder its files, then its folders), a link marked as one. A file's row has its
// size, modification time and where its content lies now (the backup, or the run whose version
// holds it); a folder's row the total size of the files below it. Times in the formats of
// `locale` with four-digit years. The top-level item is expanded.
void ShowPastState(QTreeWidget& tree, const PastState& state, const Locale& locale);

// The file of `state` that `item` (of ShowPastState) stands for; nullptr for a folder.
const PastFile* PastFileOf(const PastState& state, const QTreeWidgetItem& item);

// The source file or folder that `item` (of ShowPastState) stands for.
std::string PastSourceOf(const PastState& state, const QTreeWidgetItem& item);

// StateRefusalText(state) in the window's language (the same words in English).
QString RefusalText(const PastState& state);

}  // namespace korvisto::gui
