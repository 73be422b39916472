// The job list: source folders with their masks and exclude flags, and the one target folder.
//
// Row 0 is the title row; rows 1 to RowCount()-1 are job rows of three cells: the source
// folder, the masks separated by ";", and the exclude flag ("Yes" excludes, any other text
// includes).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvisto {

enum JobColumn : int {
  kFolderColumn = 0,
  kFilterColumn = 1,
  kExcludeColumn = 2,
};

class JobList {
 public:
  static constexpr int kColumns = 3;

  // The title row "Folder", "Filter", "Exclude" and no job rows.
  JobList();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Below 1 gives 1; rows added at the end are empty.
  void SetRowCount(int count);

  const std::string& Cell(int column, int row) const {
    return rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
  }
  void SetCell(int column, int row, std::string value) {
    rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = std::move(value);
  }

  using Row = std::array<std::string, kColumns>;

  // Removes every job row for which `erase` returns true; the others keep their order.
  void EraseRowsIf(const std::function<bool(const Row&)>& erase);

  std::string Zielverzeichnis;  // the target folder

 private:
  std::vector<Row> rows_;
};

// Fills every blank mask cell with "*.*" and removes every row whose folder cell is blank
// (trimmed); every row is examined, also one that moves up into a removed row's place.
void TidyJobList(JobList& jobs);

// Whether `jobs` names no target folder (blank, or spaces only): every command refuses to start.
bool TargetFolderBlank(const JobList& jobs);

// The text with which a command refuses a blank target folder.
inline constexpr const char* kNoTargetFolderText =
    "No target folder is set. Choose the folder that the backup is kept in.";

// The folder that a job row's folder cell names: the cell when it is an absolute path, or with a
// leading "~/" standing for the home folder `home` (when `home` is known), made LexicallyNormal
// (a cell written with "/../", "/./" or "//" would otherwise give places in the backup that no
// run can open); nullopt for any other text, which would depend on the working folder.
std::optional<std::string> JobFolderPath(const std::string& cell, const std::string& home);

// Whether the job rows `a` and `b` are one row twice: the same folder (JobFolderPath with `home`
// and without a trailing delimiter, else the cells as written), the same exclude flag, and for
// rows that are not excluded the same masks (a blank cell standing for "*.*", as TidyJobList
// fills it). Such a row scans its files twice.
bool SameJobRow(const JobList::Row& a, const JobList::Row& b, const std::string& home);

// Refills `excluded` with the folder of every row whose exclude cell is exactly "Yes"
// (untrimmed, case-sensitive), in row order: JobFolderPath of the cell, or the cell unchanged
// when it names no absolute folder.
void BuildExcludedFolders(const JobList& jobs, const std::string& home,
                          std::vector<std::string>& excluded);

}  // namespace korvisto
