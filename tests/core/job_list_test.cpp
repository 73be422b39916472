/*
 * These tests work on job lists in memory and touch no files. They cover the row count, the
 * tidying that comes before a save or a scan, the list of excluded folders, and the rule by which
 * a folder cell becomes a path.
 */
#include "core/config/job_list.h"

#include <gtest/gtest.h>

#include "support/job_rows.h"

namespace korvisto {
namespace {

using Row = testing::JobRow;
using testing::MakeJobs;

// Row 0 is the title row and cannot be removed, so a count of -4 ends up as 1. Rows added by
// growing the list are blank.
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

// Rows are removed whole, so a flag cannot slip to another folder. After a removal the same index
// has to be looked at again: once row 2 is gone, the row with the tab moves up to 2 and must go as
// well, before /d lands there. Blanks count as empty in folder and filter, but text that stays is
// not trimmed.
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
    EXPECT_EQ(testing::JobRows(jobs), c.expected);
    EXPECT_EQ(jobs.Cell(0, 0), "Folder");
  }
}

// Order and duplicates are kept, and the only rewriting is that of a leading ~/ to the home
// folder. The text is not checked for being a path, so " /x " stays with its blanks.
TEST(JobList, ExcludedFoldersTakeExactlyYesAndKeepTheFolderText) {
  const JobList jobs = MakeJobs({{"/data/temp", "*.*", "Yes"},
                                 {"/data", "*.*", "No"},
                                 {" /x ", "*.*", "Yes"},
                                 {"/y", "*.*", " Yes"},
                                 {"/z", "*.*", "yes"},
                                 {"~/cache", "*.*", "Yes"},
                                 {"/data/temp", "*.*", "Yes"}});
  // The leftover entry shows that the list is rebuilt, not added to.
  std::vector<std::string> excluded = {"left over"};
  BuildExcludedFolders(jobs, "/home/anna", excluded);
  EXPECT_EQ(excluded,
            (std::vector<std::string>{"/data/temp", " /x ", "/home/anna/cache", "/data/temp"}));
}

// Only the ~ is swapped for the home folder, so ~/letters becomes /home/anna followed by /letters.
// Other relative forms give no path, because their meaning would depend on the working folder or
// on another user's home.
TEST(JobList, JobFoldersAreAbsoluteOrBelowTheHomeFolder) {
  struct Case {
    std::string cell;
    std::string home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/data", "/home/anna", "/data"},
      {"/data/ ", "/home/anna", "/data/ "},  // as it stands: a folder may end in a blank
      {"~/letters", "/home/anna", "/home/anna/letters"},
      {"~/", "/home/anna", "/home/anna/"},
      {"~/letters", "", std::nullopt},  // no home folder known
      {"~anna/letters", "/home/anna", std::nullopt},
      {"letters", "/home/anna", std::nullopt},
      {"./letters", "/home/anna", std::nullopt},
      {" /data", "/home/anna", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(JobFolderPath(c.cell, c.home), c.folder);
  }
}

}  // namespace
}  // namespace korvisto
