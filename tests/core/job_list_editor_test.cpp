/*
 * Each case builds a small job list, drives a JobListEditor through grid clicks, typed fields and
 * button clicks, and then compares the rows with what they should hold. Besides the rows, the
 * editor's state is its fields, the picked row number Reihe and the flag Modified, which decides
 * whether a later click has to ask before edits are lost. The last test needs no editor: it runs
 * ReplaceInJobList directly on a list. Expected rows include the title row, so a write that lands
 * in row 0 is noticed as well.
 */
#include "core/config/job_list_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "support/job_rows.h"

namespace korvisto {
namespace {

using Row = testing::JobRow;
using testing::MakeJobs;
using FieldValues = std::tuple<std::string, std::string, bool>;

const Row kTitle = {"Folder", "Filter", "Exclude"};

// Packs the three fields into a tuple, so that one comparison covers them together.
FieldValues Values(const EditFields& fields) {
  return {fields.Verzeichnis, fields.Filter, fields.Ausschliessen};
}

// Stands in for the write-back question where none is expected. ADD_FAILURE does not end the test,
// so the click still gets its No and the later checks run too.
bool MustNotAsk() {
  ADD_FAILURE() << "write_back asked without unsaved edits";
  return false;
}

// Deleting moves the rows below up by one and leaves a blank row at the end, so the row count
// stays the same: with row 2 of three picked, /c moves to row 2 and row 3 becomes blank. If the
// picked number is missing or lies past the end, the rows stay as they are, but the fields are
// still cleared.
TEST(JobListEditor, DeleteRemovesOnlyAPickedJobRowAndAlwaysClearsTheFields) {
  const std::vector<Row> three = {{"/a", "*.a", "No"}, {"/b", "", "Yes"}, {"/c", "*.c", "No"}};
  struct Case {
    const char* name;
    std::vector<Row> rows;
    int pick;       // row clicked before; -1 for none
    int row_count;  // the list is cut to this many rows after the click; 0 keeps it
    std::vector<Row> expected;
  } cases[] = {
      {"middle row", three, 2, 0, {kTitle, {"/a", "*.a", "No"}, {"/c", "*.c", "No"}, {"", "", ""}}},
      {"last row", three, 3, 0, {kTitle, three[0], three[1], {"", "", ""}}},
      {"no job rows left", three, 2, 1, {kTitle}},
      {"picked row no longer in the list", three, 3, 3, {kTitle, three[0], three[1]}},
      {"no row picked", three, -1, 0, {kTitle, three[0], three[1], three[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobList jobs = MakeJobs(c.rows);
    JobListEditor editor(jobs);
    // A pick of -1 means no click at all, so the later check on Reihe also pins -1 as its starting
    // value.
    if (c.pick > 0) editor.GridClick(c.pick, MustNotAsk);
    // Shrinking after the click leaves Reihe pointing past the end. A count of 3 keeps the title
    // and two jobs, so the picked row 3 is gone.
    if (c.row_count > 0) jobs.SetRowCount(c.row_count);
    // Typed text and a set Modified flag come first, so that the empty fields and the cleared flag
    // below can only result from the delete.
    editor.fields = {"/typed", "*.t", true};
    editor.FieldsChanged();
    editor.DelbutClick();
    EXPECT_EQ(testing::JobRows(jobs, 0), c.expected);
    EXPECT_EQ(Values(editor.fields), (FieldValues{"", "", false}));
    EXPECT_FALSE(editor.Modified);
    EXPECT_EQ(editor.Reihe, c.pick);
  }
}

// With the exclude box ticked, the new row gets an empty filter cell, although the mask stays
// visible in the fields. With the box clear, the mask is stored as typed.
TEST(JobListEditor, AppendAddsTheFieldsAsLastRowAndKeepsThem) {
  struct Case {
    EditFields fields;
    Row expected;
  } cases[] = {
      {{"/x", "*.a;*.b", true}, {"/x", "", "Yes"}},
      {{"/x", "*.a;*.b", false}, {"/x", "*.a;*.b", "No"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected[2]);
    JobList jobs = MakeJobs({{"/a", "*.a", "No"}});
    JobListEditor editor(jobs);
    // A row is picked first to show that appending neither overwrites it nor moves the pick to the
    // new row.
    editor.GridClick(1, MustNotAsk);
    editor.fields = c.fields;
    editor.FieldsChanged();
    editor.AnfuegenbutClick();
    EXPECT_EQ(testing::JobRows(jobs, 0),
              (std::vector<Row>{kTitle, {"/a", "*.a", "No"}, c.expected}));
    EXPECT_EQ(Values(editor.fields), Values(c.fields));
    EXPECT_EQ(editor.Reihe, 1);
    EXPECT_FALSE(editor.Modified);
  }
}

// The two cases that write nothing differ in Modified: without a picked row the edits still count
// as unsaved, while a row number past the end clears the flag.
TEST(JobListEditor, ChangeWritesOnlyIntoAPickedRowInTheList) {
  const Row a = {"/a", "*.a", "No"};
  const Row b = {"/b", "*.b", "No"};
  struct Case {
    const char* name;
    int reihe;
    std::vector<Row> expected;
    bool modified_after;
  } cases[] = {
      {"no row picked", -1, {kTitle, a, b}, true},
      {"row beyond the list", 3, {kTitle, a, b}, false},
      {"picked row", 2, {kTitle, a, {"/x", "", "Yes"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobList jobs = MakeJobs({a, b});
    JobListEditor editor(jobs);
    // Reihe is set by hand, so it can name row 3 although the list ends at row 2.
    editor.Reihe = c.reihe;
    editor.fields = {"/x", "*.x", true};
    editor.Modified = true;
    editor.AendernbutClick();
    EXPECT_EQ(testing::JobRows(jobs, 0), c.expected);
    EXPECT_EQ(editor.Modified, c.modified_after);
  }
}

// On Yes the edits must reach the old row before the new one is loaded, since loading overwrites
// the fields. Without a picked row the question still comes, but there is no row to write to, so
// both answers leave the list alone. In each case row 2 ends up loaded with Modified cleared.
TEST(JobListEditor, PickingAnotherRowAsksOnceWhetherUnsavedEditsAreWrittenBack) {
  const Row a = {"/a", "*.a", "No"};
  const Row b = {"/b", "*.b", "Yes"};
  struct Case {
    const char* name;
    bool pick_first;  // row 1 is loaded before typing
    bool answer;
    std::vector<Row> expected;
  } cases[] = {
      {"picked row, No", true, false, {kTitle, a, b}},
      {"picked row, Yes", true, true, {kTitle, {"/a", "*.typed", "No"}, b}},
      {"no row picked, No", false, false, {kTitle, a, b}},
      {"no row picked, Yes", false, true, {kTitle, a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobList jobs = MakeJobs({a, b});
    JobListEditor editor(jobs);
    if (c.pick_first) editor.GridClick(1, MustNotAsk);
    // Only the mask is typed. In the case that writes back, /a and No therefore come from the
    // fields loaded by the first click.
    editor.fields.Filter = "*.typed";
    editor.FieldsChanged();
    int asked = 0;
    editor.GridClick(2, [&] {
      ++asked;
      return c.answer;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(testing::JobRows(jobs, 0), c.expected);
    EXPECT_EQ(Values(editor.fields), (FieldValues{"/b", "*.b", true}));
    EXPECT_EQ(editor.Reihe, 2);
    EXPECT_FALSE(editor.Modified);
  }
}

// The title row is no job, so there is nothing to load in place of the typed text. After No, the
// edits, the flag and the old pick must therefore survive.
TEST(JobListEditor, PickingTheTitleRowKeepsUnsavedEditsOnNo) {
  JobList jobs = MakeJobs({{"/a", "*.a", "No"}});
  JobListEditor editor(jobs);
  editor.GridClick(1, MustNotAsk);
  editor.fields.Filter = "*.typed";
  editor.FieldsChanged();
  int asked = 0;
  editor.GridClick(0, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Values(editor.fields), (FieldValues{"/a", "*.typed", false}));
  EXPECT_TRUE(editor.Modified);
  EXPECT_EQ(editor.Reihe, 1);
  EXPECT_EQ(testing::JobRows(jobs, 0), (std::vector<Row>{kTitle, {"/a", "*.a", "No"}}));
}

TEST(JobListEditor, PickingWithoutUnsavedEditsNeverAsks) {
  JobList jobs = MakeJobs({{"/a", "*.a", "No"}, {"/b", "*.b", "No"}});
  JobListEditor editor(jobs);
  // The order visits the title row between two jobs and comes back to a row seen before; loading
  // fields must not itself count as an edit.
  for (int row : {1, 2, 0, 2, 1}) {
    SCOPED_TRACE(row);
    editor.GridClick(row, MustNotAsk);
  }
  // Change writes the edit into row 1, the last one picked, and clears Modified, so the next click
  // has nothing to ask about.
  editor.FieldsChanged();
  editor.AendernbutClick();
  editor.GridClick(2, MustNotAsk);
  EXPECT_EQ(Values(editor.fields), (FieldValues{"/b", "*.b", false}));
}

TEST(JobListEditor, OnlyExactlyYesTicksTheExcludeBox) {
  struct Case {
    const char* flag;
    bool ticked;
  } cases[] = {{"Yes", true}, {"yes", false}, {" Yes", false}, {"No", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    JobList jobs = MakeJobs({{"/a", "*.a", c.flag}});
    JobListEditor editor(jobs);
    // The box starts in the opposite state, so a click that left it alone would fail.
    editor.fields.Ausschliessen = !c.ticked;
    editor.GridClick(1, MustNotAsk);
    EXPECT_EQ(editor.fields.Ausschliessen, c.ticked);
  }
}

// With kAll, a shorter replacement makes the search start over in the cell: aaaa turns into aaa,
// aa and then a. A replacement of equal or greater length is not searched again: abb becomes bab,
// although that holds ab once more, and Daten to Daten2 would otherwise find its own result
// without end. With kFirstOnly the limit applies per cell, not per list.
TEST(ReplaceInJobList, ReplacesInEveryJobCellOnly) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    const char* search;
    const char* replacement;
    ReplaceCount count;
    std::vector<Row> expected;
  } cases[] = {
      {"folder in every job row",
       {{"/data/photos", "*.jpg", "No"},
        {"/home/music", "*.mp3", "No"},
        {"/data/photos", "", "Yes"}},
       "/data/",
       "/srv/",
       ReplaceCount::kAll,
       {{"/srv/photos", "*.jpg", "No"},
        {"/home/music", "*.mp3", "No"},
        {"/srv/photos", "", "Yes"}}},
      {"case-sensitive",
       {{"/data/photos", "*.*", "No"}},
       "/Data/",
       "/srv/",
       ReplaceCount::kAll,
       {{"/data/photos", "*.*", "No"}}},
      {"empty search text",
       {{"/a", "*.a", "No"}},
       "",
       "x",
       ReplaceCount::kAll,
       {{"/a", "*.a", "No"}}},
      {"empty job list", {}, "Folder", "x", ReplaceCount::kAll, {}},
      {"title row untouched",
       {{"/Folder", "*.o", "No"}},
       "o",
       "0",
       ReplaceCount::kAll,
       {{"/F0lder", "*.0", "N0"}}},
      {"masks and flags",
       {{"/a", "*.Yes", "Yes"}},
       "Yes",
       "No",
       ReplaceCount::kAll,
       {{"/a", "*.No", "No"}}},
      {"shorter replacement searches the cell again",
       {{"aaaa", "*.*", "No"}},
       "aa",
       "a",
       ReplaceCount::kAll,
       {{"a", "*.*", "No"}}},
      {"replacement containing the search text",
       {{"/Daten/Daten", "*.*", "No"}},
       "Daten",
       "Daten2",
       ReplaceCount::kAll,
       {{"/Daten2/Daten2", "*.*", "No"}}},
      {"equal-length replacement forming the search text",
       {{"abb", "*.*", "No"}},
       "ab",
       "ba",
       ReplaceCount::kAll,
       {{"bab", "*.*", "No"}}},
      {"longer replacement forming the search text",
       {{"aab", "*.*", "No"}},
       "ab",
       "bbaa",
       ReplaceCount::kAll,
       {{"abbaa", "*.*", "No"}}},
      {"first occurrence in each cell",
       {{"/a/a", "a;a", "a"}},
       "a",
       "b",
       ReplaceCount::kFirstOnly,
       {{"/b/a", "b;a", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobList jobs = MakeJobs(c.rows);
    // This text contains the first case's search text, so a replacement that reached beyond the
    // cells would change it.
    jobs.Zielverzeichnis = "/data/photos";
    ReplaceInJobList(jobs, c.search, c.replacement, c.count);
    // The title row is put in front here, so the cases list job rows only. Searching for o or
    // Folder would change it if row 0 were included.
    std::vector<Row> expected = {kTitle};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(testing::JobRows(jobs, 0), expected);
    EXPECT_EQ(jobs.Zielverzeichnis, "/data/photos");
  }
}

}  // namespace
}  // namespace korvisto
