/*
 * Checks how an event of a run becomes a log line, a count in a tally and a call to listeners. The
 * first test hands events to the formatter with a fixed time and locale, the second feeds a list
 * of them to a tally, and the third sends two through an engine, which logs each line and passes
 * event and line on. One struct serves all kinds of event: which fields matter depends on the
 * kind, and the wording can depend on the kind of run too.
 */
#include "core/scan/run_event.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/runs/engine.h"
#include "support/recording_host.h"

namespace korvisto {
namespace {

// 2023-11-14 10:30:00 and 2024-01-02 00:00:00 as TDateTime.
constexpr TDateTime kNow = 45244.4375;
// The whole part counts days and the fraction is the time of day: .4375 of 24 hours is 10.5 hours,
// or 10:30. A whole number is midnight, and the kDifferentDate case expects such a time to be
// written as the date alone, 2024-01-02.
constexpr TDateTime kMidnight = 45293.0;

// Fixed formats keep the expected lines independent of the machine's settings. The dots in the
// time show that the locale's format is used, since a built-in one with colons would not match
// 10.30.00.
Locale TestLocale() {
  Locale locale;
  locale.short_date_format = "%Y-%m-%d";
  locale.long_time_format = "%H.%M.%S";
  return locale;
}

// The time is passed in, so no clock is read. Search, start, finish and stop lines open with it;
// the others, among them copies, errors and summaries, carry no stamp. The texts are compared
// whole, so a change of wording, spacing or case in the log must be made here too. System reasons
// are expected in glibc's English words, such as the long one for EILSEQ.
TEST(RunEventTest, EveryKindHasItsLogLine) {
  // Fields that a case does not name keep their defaults. Those it names must stand in the order
  // RunEvent declares them, as C++ requires of designated initializers.
  struct Case {
    RunEvent event;
    std::string line;
  };
  // Some cases differ by one field. A replaced file in a restore has its paths turned round: path
  // /b and other /p give "/p → /b". A compare error with both paths speaks of the hash, one
  // without other says "Error at:". kNameNotStored with other names two files that differ in case;
  // without it the name itself cannot be stored, and its raw byte E9 is written out as \xE9. A
  // finished compare leaves out its count of 4, which kCompareSummary gives instead.
  const std::vector<Case> cases = {
      {{.kind = RunEventKind::kBackupSearch, .path = "/home/a", .text = "*.txt;*.doc"},
       "2023-11-14 10.30.00: Search files with Mask: *.txt;*.doc to Backup in /home/a"},
      {{.kind = RunEventKind::kRestoreSearch, .path = "/b/"},
       "2023-11-14 10.30.00: Search Files for Restore in /b/"},
      {{.kind = RunEventKind::kFilesFound, .count = 12}, "12 files found."},
      {{.kind = RunEventKind::kRunStarted, .run = RunKind::kBackup},
       "2023-11-14 10.30.00: Start Backup"},
      {{.kind = RunEventKind::kRunStarted, .run = RunKind::kRestore},
       "2023-11-14 10.30.00: Start Restore"},
      {{.kind = RunEventKind::kRunStarted, .run = RunKind::kCompare},
       "2023-11-14 10.30.00: Start Compare"},
      {{.kind = RunEventKind::kRunStarted, .run = RunKind::kClean},
       "2023-11-14 10.30.00: Start Delete/Clear Run"},
      {{.kind = RunEventKind::kCopied, .run = RunKind::kBackup, .path = "/s", .other = "/c"},
       "/s → /c"},
      {{.kind = RunEventKind::kReplaced, .run = RunKind::kBackup, .path = "/s", .other = "/c"},
       "/s → /c"},
      {{.kind = RunEventKind::kCopied, .run = RunKind::kRestore, .path = "/b", .other = "/p"},
       "/b → /p"},
      {{.kind = RunEventKind::kReplaced, .run = RunKind::kRestore, .path = "/b", .other = "/p"},
       "/p → /b"},
      {{.kind = RunEventKind::kDeleted, .run = RunKind::kClean, .path = "/b/x"}, "Deleted: /b/x"},
      {{.kind = RunEventKind::kDifferentLength,
        .run = RunKind::kCompare,
        .path = "/s",
        .other = "/c",
        .size = 5,
        .other_size = 7},
       "Different filelength at: /s (5 Bytes) and /c (7 Bytes)"},
      {{.kind = RunEventKind::kDifferentDate,
        .run = RunKind::kCompare,
        .path = "/s",
        .other = "/c",
        .time = kNow,
        .other_time = kMidnight},
       "Different Filedate at: /s (2023-11-14 10.30.00) and /c (2024-01-02)"},
      {{.kind = RunEventKind::kDifferentContent,
        .run = RunKind::kCompare,
        .path = "/s",
        .other = "/c"},
       "Different Hash-Code at: /s und /c"},
      {{.kind = RunEventKind::kError, .run = RunKind::kBackup, .path = "/s", .other = "/c"},
       "Error at: /s → /c"},
      {{.kind = RunEventKind::kError, .run = RunKind::kRestore, .path = "/b", .other = "/p"},
       "Error at: /b → /p"},
      {{.kind = RunEventKind::kError, .run = RunKind::kCompare, .path = "/s", .other = "/c"},
       "Could not Create Hash on: /s → /c"},
      {{.kind = RunEventKind::kError, .run = RunKind::kClean, .path = "/b/x"}, "Error at: /b/x"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kBackup,
        .path = "/s",
        .other = "/c",
        .reason = Failure::System(ENOSPC)},
       "Error at: /s → /c (No space left on device)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kRestore,
        .path = "/b",
        .other = "/p",
        .reason = Failure::System(EACCES)},
       "Error at: /b → /p (Permission denied)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kBackup,
        .path = "/s",
        .other = "/c",
        .reason = Failure::Own(Failure::Kind::kChangedWhileCopied)},
       "Error at: /s → /c (changed while copied)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kBackup,
        .path = "/s",
        .other = "/c",
        .reason = Failure::Own(Failure::Kind::kLinkOnTheWay)},
       "Error at: /s → /c (a link stands in place of a folder)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kClean,
        .path = "/b/x",
        .reason = Failure::System(EIO)},
       "Error at: /b/x (Input/output error)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kCompare,
        .path = "/s",
        .other = "/c",
        .reason = Failure::System(EIO)},
       "Could not Create Hash on: /s → /c (Input/output error)"},
      {{.kind = RunEventKind::kError,
        .run = RunKind::kCompare,
        .path = "/backup/",
        .reason = Failure::System(EIO)},
       "Error at: /backup/ (Input/output error)"},
      {{.kind = RunEventKind::kFolderNotFound, .path = "/home/anna/gone"},
       "Folder not found: /home/anna/gone"},
      {{.kind = RunEventKind::kFolderUnreadable,
        .path = "/home/anna/locked",
        .reason = Failure::System(EACCES)},
       "Cannot read folder: /home/anna/locked (Permission denied)"},
      {{.kind = RunEventKind::kLinkPassedOver, .path = "/backup/home/link"},
       "Link in the backup passed over: /backup/home/link"},
      {{.kind = RunEventKind::kTargetPassedOver, .path = "/home/anna/backup"},
       "Target folder passed over: /home/anna/backup"},
      {{.kind = RunEventKind::kLinkToOwnFolder,
        .path = "/home/anna/Docs",
        .other = "/home/anna/Documents"},
       "Link passed over, its folder is backed up at its own path: /home/anna/Docs → "
       "/home/anna/Documents"},
      {{.kind = RunEventKind::kReservedName, .path = "/home/anna/.korvisto-Ab12Cd.tmp"},
       "Passed over, the name is reserved for temporary copies: /home/anna/.korvisto-Ab12Cd.tmp"},
      {{.kind = RunEventKind::kNameNotStored,
        .path = "/home/anna/readme.txt",
        .other = "/home/anna/README.txt"},
       "/home/anna/readme.txt and /home/anna/README.txt differ only in case; this target does not "
       "tell them apart"},
      {{.kind = RunEventKind::kNameNotStored,
        .path = "/home/anna/caf\xE9",
        .reason = Failure::System(EILSEQ)},
       "Cannot be stored on this target: /home/anna/caf\\xE9 (Invalid or incomplete multibyte or "
       "wide character)"},
      {{.kind = RunEventKind::kOwnerNotKept,
        .path = "/media/stick/",
        .reason = Failure::System(EPERM)},
       "Owners could not be kept on this target: /media/stick/ (Operation not permitted); set-ID "
       "bits were left off"},
      {{.kind = RunEventKind::kModeNotKept,
        .path = "/media/stick/",
        .reason = Failure::System(ENOSYS)},
       "Permissions could not be kept on this target: /media/stick/ (Function not implemented)"},
      {{.kind = RunEventKind::kTimesNotKept,
        .path = "/media/stick/",
        .reason = Failure::System(EOPNOTSUPP)},
       "Modification times could not be kept on this target: /media/stick/ (Operation not "
       "supported)"},
      {{.kind = RunEventKind::kRunFinished, .run = RunKind::kBackup, .count = 3},
       "2023-11-14 10.30.00: Backup finished 3 Files copied"},
      {{.kind = RunEventKind::kRunFinished, .run = RunKind::kRestore, .count = 2},
       "2023-11-14 10.30.00: Restore finished 2 Files copied"},
      {{.kind = RunEventKind::kRunFinished, .run = RunKind::kCompare, .count = 4},
       "2023-11-14 10.30.00: Finish Compare"},
      {{.kind = RunEventKind::kCompareSummary, .run = RunKind::kCompare, .count = 4},
       "4 Files gave Errors"},
      {{.kind = RunEventKind::kDriveSummary, .run = RunKind::kCompare, .size = 100005, .count = 3},
       "3 copies (100005 Bytes) read from the drive"},
      {{.kind = RunEventKind::kDriveSummary, .run = RunKind::kCompare, .size = 20, .count = 1},
       "1 copy (20 Bytes) read from the drive"},
      {{.kind = RunEventKind::kRunFinished, .run = RunKind::kClean, .count = 1},
       "2023-11-14 10.30.00: Finish Delete/Clear Run 1 Files were deleted"},
      {{.kind = RunEventKind::kRunStopped, .run = RunKind::kBackup, .count = 1},
       "2023-11-14 10.30.00: Backup stopped, 1 Files copied"},
      {{.kind = RunEventKind::kRunStopped, .run = RunKind::kRestore, .count = 0},
       "2023-11-14 10.30.00: Restore stopped, 0 Files copied"},
      {{.kind = RunEventKind::kRunStopped, .run = RunKind::kCompare, .count = 2},
       "2023-11-14 10.30.00: Compare stopped, 2 Files gave Errors"},
      {{.kind = RunEventKind::kRunStopped, .run = RunKind::kClean, .count = 3},
       "2023-11-14 10.30.00: Delete/Clear Run stopped, 3 Files were deleted"},
      {{.kind = RunEventKind::kNotStoredSummary, .run = RunKind::kBackup, .count = 2},
       "2 names cannot be stored on this target"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its expected line; the loop goes on after a mismatch, so one run
    // shows them all.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FormatLogLine(c.event, kNow, TestLocale()), c.line);
  }
}

// The tally is fed directly, without an engine. The list mixes events that count with ones that
// must leave the totals alone: kRunFinished repeats the 2 copied files in its count, and adding it
// would make copied 4.
TEST(RunEventTest, TallyCountsWhatTheRunsDid) {
  RunTally tally;
  for (const RunEvent& event : std::vector<RunEvent>{
           {.kind = RunEventKind::kRunStarted},
           {.kind = RunEventKind::kCopied, .size = 100},
           {.kind = RunEventKind::kReplaced, .size = 20},
           {.kind = RunEventKind::kDeleted},
           {.kind = RunEventKind::kDifferentLength, .size = 9, .other_size = 8},
           {.kind = RunEventKind::kDifferentDate},
           {.kind = RunEventKind::kDifferentContent},
           {.kind = RunEventKind::kError, .size = 50},
           {.kind = RunEventKind::kFolderNotFound},
           {.kind = RunEventKind::kFolderUnreadable},
           {.kind = RunEventKind::kLinkPassedOver},
           {.kind = RunEventKind::kTargetPassedOver},
           {.kind = RunEventKind::kLinkToOwnFolder},
           {.kind = RunEventKind::kReservedName},
           {.kind = RunEventKind::kNameNotStored},
           {.kind = RunEventKind::kError,
           .reason = Failure::Own(Failure::Kind::kStoredNameTooLong)},
           {.kind = RunEventKind::kNotStoredSummary, .count = 1},
           {.kind = RunEventKind::kOwnerNotKept},
           {.kind = RunEventKind::kRunFinished, .count = 2},
       }) {
    tally.Count(event);
  }
  // Checked before the drive summary is counted, because an empty value means that nothing was
  // read from the drive, which is not the same as 0 copies.
  EXPECT_EQ(tally.from_drive, std::nullopt) << "no compare read from the drive";
  tally.Count({.kind = RunEventKind::kDriveSummary, .size = 100005, .count = 3});
  // The summary's count becomes copies and its size becomes bytes; that size stays out of
  // bytes_copied below.
  EXPECT_EQ(tally.from_drive, (DriveReads{.copies = 3, .bytes = 100005}));
  EXPECT_EQ(tally.copied, 2);
  // 100 for the new copy and 20 for the replaced one. The failed copy's 50 and the sizes 9 and 8
  // of the length difference are not added.
  EXPECT_EQ(tally.bytes_copied, 120);
  EXPECT_EQ(tally.deleted, 1);
  // One each for length, date and content; a difference is kept apart from the errors.
  EXPECT_EQ(tally.differences, 3);
  // One total for failed copies and for folders not found, among others. It is well below the
  // number of events listed after the differences, so not everything passed over is an error.
  EXPECT_EQ(tally.errors, 5);
  EXPECT_EQ(tally.not_stored, 2);
}

TEST(RunEventTest, EngineLogsTheLineAndTellsEveryListenerInOrder) {
  testing::RecordingHost host;
  Settings settings;
  Engine engine(host, settings, TestLocale());
  std::vector<std::string> heard;
  // Both listeners write to the same vector, so their order relative to each other can be seen.
  // They hold it by reference, so it must live as long as events are reported.
  engine.AddListener([&](const RunEvent& event, const std::string& line) {
    heard.push_back("first " + std::to_string(static_cast<int>(event.kind)) + " " + line);
  });
  engine.AddListener(
      [&](const RunEvent&, const std::string& line) { heard.push_back("second " + line); });
  // Report is given no time, so both events are of kinds whose line has no stamp; the expected
  // text then does not depend on when the test runs.
  engine.Report({.kind = RunEventKind::kDeleted, .path = "/b/x"});
  engine.Report({.kind = RunEventKind::kFilesFound, .count = 2});
  EXPECT_EQ(engine.RunMessages.Lines().value(),
            (std::vector<std::string>{"Deleted: /b/x", "2 files found."}));
  // The numbers are taken from the enum, so a kind added before these does not break the test.
  const std::string deleted = std::to_string(static_cast<int>(RunEventKind::kDeleted));
  const std::string found = std::to_string(static_cast<int>(RunEventKind::kFilesFound));
  // Both listeners hear the first event before the second is reported, in the order they were
  // added, and get the same line that went into the log.
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "first " + deleted + " Deleted: /b/x", "second Deleted: /b/x",
                       "first " + found + " 2 files found.", "second 2 files found."}));
}

}  // namespace
}  // namespace korvisto
