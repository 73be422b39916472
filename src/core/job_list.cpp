/*
 * Keeps the rows of the folder list, titles in row 0 and jobs from row 1, and readies them for
 * use: blank filters are filled in, rows without a folder dropped, excluded folders collected.
 */
#include "core/job_list.h"

#include <algorithm>

#include "core/config_schema.h"
#include "core/path_utils.h"

namespace korvisto {

JobList::JobList() : rows_{{"Folder", "Filter", "Exclude"}} {}

void JobList::SetRowCount(int count) { rows_.resize(static_cast<size_t>(std::max(count, 1))); }

void JobList::DeleteRow(int row) {
  if (row >= 1 && row < RowCount()) rows_.erase(rows_.begin() + row);
}

void TidyJobList(JobList& jobs) {
  int row = 1;
  // A deletion moves the next row up into `row`, so only a kept row advances it: once row 1 is
  // deleted, the old row 2 is looked at as row 1.
  while (row < jobs.RowCount()) {
    if (Trim(jobs.Cell(kFilterColumn, row)).empty()) jobs.SetCell(kFilterColumn, row, "*.*");
    if (Trim(jobs.Cell(kFolderColumn, row)).empty()) {
      jobs.DeleteRow(row);
    } else {
      ++row;
    }
  }
}

void BuildExcludedFolders(const JobList& jobs, std::vector<std::string>& excluded) {
  excluded.clear();
  for (int row = 1; row < jobs.RowCount(); ++row) {
    if (jobs.Cell(kExcludeColumn, row) == schema::verzeichnisse::kAusschlussYes) {
      excluded.push_back(jobs.Cell(kFolderColumn, row));
    }
  }
}

}  // namespace korvisto
