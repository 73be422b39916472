#include "core/job_list.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

using Row = std::array<std::string, JobList::kColumns>;

JobList MakeJobs(const std::vector<Row>& rows) {
  JobList jobs;
  jobs.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < JobList::kColumns; ++c) {
      jobs.SetCell(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
    }
  }
  return jobs;
}

std::vector<Row> Rows(const JobList& jobs) {
  std::vector<Row> rows;
  for (int r = 1; r < jobs.RowCount(); ++r) {
    rows.push_back({jobs.Cell(0, r), jobs.Cell(1, r), jobs.Cell(2, r)});
  }
  return rows;
}

TEST(JobList, StartsWithTitleRowAndNeverDropsBelowOneRow) {
  JobList jobs;
  EXPECT_EQ(jobs.RowCount(), 1);
  EXPECT_EQ((Row{jobs.Cell(0, 0), jobs.Cell(1, 0), jobs.Cell(2, 0)}),
            (Row{"Folder", "Filter", "Exclude"}));
  jobs.SetRowCount(-4);
  EXPECT_EQ(jobs.RowCount(), 1);
  jobs.SetRowCount(3);
  EXPECT_EQ(jobs.Cell(0, 2), "");
}

TEST(JobList, TidyFillsMasksAndRemovesRowsWithoutFolder) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<Row> expected;
  } cases[] = {
      {"flags stay with their folders",
       {{"C:\\A", "", "No"}, {"", "*.txt", "Yes"}, {"C:\\B", "*.doc", "No"}},
       {{"C:\\A", "*.*", "No"}, {"C:\\B", "*.doc", "No"}}},
      {"a row moving up is examined too",
       {{"/a", "*.a", "No"}, {" ", "*.b", "No"}, {"\t", " ", "No"}, {"/d", " ", "Yes"}},
       {{"/a", "*.a", "No"}, {"/d", "*.*", "Yes"}}},
      {"the last row is examined", {{"/a", "x", "No"}, {"", "", ""}}, {{"/a", "x", "No"}}},
      {"cells are not trimmed", {{" /a ", " *.a", "No"}}, {{" /a ", " *.a", "No"}}},
      {"all rows blank", {{"", "", ""}, {" ", "", "Yes"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobList jobs = MakeJobs(c.rows);
    TidyJobList(jobs);
    EXPECT_EQ(Rows(jobs), c.expected);
    EXPECT_EQ(jobs.Cell(0, 0), "Folder");
  }
}

TEST(JobList, ExcludedFoldersTakeExactlyYesAndKeepTheFolderText) {
  const JobList jobs = MakeJobs({{"/data/temp", "*.*", "Yes"},
                                 {"/data", "*.*", "No"},
                                 {" /x ", "*.*", "Yes"},
                                 {"/y", "*.*", " Yes"},
                                 {"/z", "*.*", "yes"},
                                 {"/data/temp", "*.*", "Yes"}});
  std::vector<std::string> excluded = {"left over"};
  BuildExcludedFolders(jobs, excluded);
  EXPECT_EQ(excluded, (std::vector<std::string>{"/data/temp", " /x ", "/data/temp"}));
}

}  // namespace
}  // namespace korvisto
