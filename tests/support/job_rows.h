// Job lists in tests: built from rows of three cells and read back the same way.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/config/job_list.h"

namespace korvisto::testing {

using JobRow = std::array<std::string, JobList::kColumns>;

// A job list whose job rows are `rows`, below the title row.
inline JobList MakeJobs(const std::vector<JobRow>& rows) {
  JobList jobs;
  jobs.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < JobList::kColumns; ++c) {
      jobs.SetCell(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
    }
  }
  return jobs;
}

// The rows of `jobs` from `first_row` on: 1 for the job rows, 0 with the title row.
inline std::vector<JobRow> JobRows(const JobList& jobs, int first_row = 1) {
  std::vector<JobRow> rows;
  for (int r = first_row; r < jobs.RowCount(); ++r) {
    rows.push_back({jobs.Cell(0, r), jobs.Cell(1, r), jobs.Cell(2, r)});
  }
  return rows;
}

}  // namespace korvisto::testing
