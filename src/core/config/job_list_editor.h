// Editing the job list through three edit fields: picking a row loads it into the fields,
// Append adds the fields as a new row, Change writes them back into the picked row, Delete
// removes the picked row. A flag remembers edits that were not written into the list yet.
//
// This is the window's editing logic without widgets: the window shows `fields` in its edit
// controls, reports every change of them with FieldsChanged(), and asks the user when
// GridClick needs to know whether unsaved edits are written back.
#pragma once

#include <functional>
#include <string>

#include "core/config/job_list.h"

namespace korvisto {

// The values of the three edit fields.
struct EditFields {
  std::string Verzeichnis;     // source folder
  std::string Filter;          // masks
  bool Ausschliessen = false;  // exclude this folder
};

class JobListEditor {
 public:
  explicit JobListEditor(JobList& jobs) : jobs_(jobs) {}

  EditFields fields;
  int Reihe = -1;         // the row last loaded into the fields; -1 before the first
  bool Modified = false;  // the fields changed since they were last loaded or written

  // The fields changed (typed, picked, or filled by the program).
  void FieldsChanged() { Modified = true; }

  // The user picked `top_row` in the grid. With unsaved edits, `write_back` is asked first
  // ("You have changed the Edit-Fields." / "Should this Change write back in the Table?"); on
  // Yes the edits go into the row loaded before (Change). Then a job row is loaded into the
  // fields (its exclude flag ticked exactly for "Yes") and Modified cleared; the title row
  // (top_row below 1) loads nothing and leaves the fields and Modified as they are.
  void GridClick(int top_row, const std::function<bool()>& write_back);

  // Adds the fields as a new last row: folder, masks, and "No"; or "Yes" with empty masks when
  // the exclude box is ticked. Clears Modified; the fields and Reihe stay.
  void AnfuegenbutClick();

  // Writes the fields into row Reihe as Append writes a new row, when Reihe is 1 or more (a row
  // beyond the list changes nothing), and clears Modified then; does nothing when no row was
  // picked.
  void AendernbutClick();

  // Removes row Reihe when it is a job row: the rows below move up and the last row is
  // emptied, so the row count stays. In every case the fields are emptied and Modified
  // cleared; Reihe keeps its value.
  void DelbutClick();

 private:
  void WriteRow(int row);

  JobList& jobs_;
};

// Replaces `search` by `replacement` in every cell of every job row (folder, masks, exclude
// flag, in this order), exactly and case-sensitively. A replacement shorter than the search
// text makes the cell be searched again from its beginning, so that text a replacement forms
// with its surroundings is replaced as well ("aaaa", "aa" -> "a" gives "a"); the cell shrinks
// each time, so this ends. Otherwise the search goes on behind each inserted text: searching
// from the beginning could go on forever (always, when the replacement contains the search
// text). With ReplaceCount::kFirstOnly only the first occurrence in each cell is replaced. An
// empty search text changes nothing.
enum class ReplaceCount { kAll, kFirstOnly };
void ReplaceInJobList(JobList& jobs, const std::string& search, const std::string& replacement,
                      ReplaceCount count);

}  // namespace korvisto
