/*
 * Moves values between the edit fields and the rows of a job list that it refers to but does not
 * own, so the list must outlive the editor. GridClick sets Reihe, which Change and Delete then act
 * on, and Modified tells whether the fields hold edits that the list lacks.
 */
#include "core/config/job_list_editor.h"

#include "core/config/config_schema.h"

namespace korvisto {
namespace {

using schema::verzeichnisse::kAusschlussNo;
using schema::verzeichnisse::kAusschlussYes;

}  // namespace

void JobListEditor::GridClick(int top_row, const std::function<bool()>& write_back) {
  // This comes before the fields are loaded, while they still hold the edits and Reihe still names
  // the row they belong to.
  if (Modified && write_back()) AendernbutClick();
  if (top_row < 1 || top_row >= jobs_.RowCount()) return;
  fields.Verzeichnis = jobs_.Cell(kFolderColumn, top_row);
  fields.Filter = jobs_.Cell(kFilterColumn, top_row);
  fields.Ausschliessen = jobs_.Cell(kExcludeColumn, top_row) == kAusschlussYes;
  Reihe = top_row;
  Modified = false;
}

void JobListEditor::WriteRow(int row) {
  jobs_.SetCell(kFolderColumn, row, fields.Verzeichnis);
  // The masks of an excluded row are dropped, so picking that row later shows an empty Filter.
  jobs_.SetCell(kFilterColumn, row, fields.Ausschliessen ? "" : fields.Filter);
  jobs_.SetCell(kExcludeColumn, row,
                std::string(fields.Ausschliessen ? kAusschlussYes : kAusschlussNo));
}

void JobListEditor::AnfuegenbutClick() {
  jobs_.SetRowCount(jobs_.RowCount() + 1);
  WriteRow(jobs_.RowCount() - 1);
  Modified = false;
}

void JobListEditor::AendernbutClick() {
  if (Reihe < 1) return;
  if (Reihe < jobs_.RowCount()) WriteRow(Reihe);
  Modified = false;
}

void JobListEditor::DelbutClick() {
  const int last = jobs_.RowCount() - 1;
  // A row picked before the list got shorter is gone: nothing else is emptied in its place.
  if (Reihe >= 1 && Reihe <= last) {
    // With job rows 1 to 3 and Reihe 1, row 1 takes row 2, row 2 takes row 3, and row 3 is emptied
    // below. For the last row the loop does not run.
    for (int row = Reihe; row < last; ++row) {
      for (int column = 0; column < JobList::kColumns; ++column) {
        jobs_.SetCell(column, row, jobs_.Cell(column, row + 1));
      }
    }
    for (int column = 0; column < JobList::kColumns; ++column) jobs_.SetCell(column, last, "");
  }
  fields = EditFields{};
  Modified = false;
}

namespace {

void ReplaceInCell(std::string& cell, const std::string& search, const std::string& replacement,
                   ReplaceCount count) {
  const bool restart = replacement.size() < search.size();
  size_t position = cell.find(search);
  while (position != std::string::npos) {
    cell.replace(position, search.size(), replacement);
    if (count == ReplaceCount::kFirstOnly) return;
    // Replacing "a" by "aa" in "a" resumes at position 2, behind the inserted text, and ends.
    position = cell.find(search, restart ? 0 : position + replacement.size());
  }
}

}  // namespace

void ReplaceInJobList(JobList& jobs, const std::string& search, const std::string& replacement,
                      ReplaceCount count) {
  // An empty text is found at every position, so the replacing loop would never end.
  if (search.empty()) return;
  for (int row = 1; row < jobs.RowCount(); ++row) {
    for (int column = 0; column < JobList::kColumns; ++column) {
      std::string cell = jobs.Cell(column, row);
      ReplaceInCell(cell, search, replacement, count);
      jobs.SetCell(column, row, std::move(cell));
    }
  }
}

}  // namespace korvisto
