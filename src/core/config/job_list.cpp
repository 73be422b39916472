/*
 * Keeps the job list as rows of three text cells under a fixed title row, and supplies the folder
 * rules that compare rows and collect exclusions. Everything that walks jobs starts at row 1.
 * JobFolderPath turns a cell into a path, and its callers here fall back to the cell as written,
 * so a relative cell still takes part in comparisons.
 */
#include "core/config/job_list.h"

#include <algorithm>

#include "core/base/path_utils.h"
#include "core/config/config_schema.h"

namespace korvisto {

JobList::JobList() : rows_{{"Folder", "Filter", "Exclude"}} {}

void JobList::SetRowCount(int count) { rows_.resize(static_cast<size_t>(std::max(count, 1))); }

void JobList::EraseRowsIf(const std::function<bool(const Row&)>& erase) {
  // Starting behind the title row keeps it from ever reaching erase; begin() + 1 is valid because
  // the constructor and SetRowCount leave at least one row.
  rows_.erase(std::remove_if(rows_.begin() + 1, rows_.end(), erase), rows_.end());
}

void TidyJobList(JobList& jobs) {
  for (int row = 1; row < jobs.RowCount(); ++row) {
    if (Trim(jobs.Cell(kFilterColumn, row)).empty()) jobs.SetCell(kFilterColumn, row, "*.*");
  }
  jobs.EraseRowsIf([](const JobList::Row& row) { return Trim(row[kFolderColumn]).empty(); });
}

bool TargetFolderBlank(const JobList& jobs) { return Trim(jobs.Zielverzeichnis).empty(); }

std::optional<std::string> JobFolderPath(const std::string& cell, const std::string& home) {
  if (cell.starts_with('/')) return LexicallyNormal(cell);
  // substr(1) drops just the tilde: "~/docs" with home "/home/anna" gives "/home/anna/docs".
  if (cell.starts_with("~/") && home.starts_with('/'))
    return LexicallyNormal(home + cell.substr(1));
  return std::nullopt;
}

namespace {

std::string FolderOfRow(const JobList::Row& row, const std::string& home) {
  const std::string& cell = row[kFolderColumn];
  std::string folder = JobFolderPath(cell, home).value_or(cell);
  // "/data/" and "/data" then compare equal, while the size test keeps a lone "/" from becoming
  // empty.
  if (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  return folder;
}

std::string MasksOfRow(const JobList::Row& row) {
  return Trim(row[kFilterColumn]).empty() ? std::string("*.*") : row[kFilterColumn];
}

}  // namespace

bool SameJobRow(const JobList::Row& a, const JobList::Row& b, const std::string& home) {
  const bool excluded = a[kExcludeColumn] == schema::verzeichnisse::kAusschlussYes;
  if (excluded != (b[kExcludeColumn] == schema::verzeichnisse::kAusschlussYes)) return false;
  // Masks play no part for excluded rows, so two that differ only there count as the same.
  if (!excluded && MasksOfRow(a) != MasksOfRow(b)) return false;
  return FolderOfRow(a, home) == FolderOfRow(b, home);
}

void BuildExcludedFolders(const JobList& jobs, const std::string& home,
                          std::vector<std::string>& excluded) {
  excluded.clear();
  for (int row = 1; row < jobs.RowCount(); ++row) {
    if (jobs.Cell(kExcludeColumn, row) != schema::verzeichnisse::kAusschlussYes) continue;
    const std::string& cell = jobs.Cell(kFolderColumn, row);
    excluded.push_back(JobFolderPath(cell, home).value_or(cell));
  }
}

}  // namespace korvisto
