/*
 * Runs the whole Backup command against real files in a temporary folder and a host that records
 * what it is asked. The command checks the target, scans the job rows, copies the files and stores
 * the date in the ini file. The tests stop it at different stages and look at what each leaves
 * behind: copies, date, log lines, captions and the request to close. The last test writes the
 * collected log to the message file.
 */
#include "core/backup_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/date_time.h"
#include "core/ini_document.h"
#include "core/message_file.h"
#include "core/platform/clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::TempDir;
using testing::WriteFile;

// One job row with two masks and two matching files, which the tests extend. The target folder is
// not created here, so a test either makes it or answers the question about the missing drive.
class BackupCommandTest : public ::testing::Test {
 protected:
  // host_ and settings_ are declared before engine_ and so exist when it is built. Tests change
  // both afterwards and expect the engine to follow.
  BackupCommandTest() : engine_(host_, settings_, Locale{}) {
    settings_.Sekunden = 0;
    jobs_.Zielverzeichnis = dir_ / "backup";
    // The job goes into row 1, so the list needs two rows.
    jobs_.SetRowCount(2);
    jobs_.SetCell(kFolderColumn, 1, dir_ / "src");
    jobs_.SetCell(kFilterColumn, 1, "*.doc;*.txt");
    jobs_.SetCell(kExcludeColumn, 1, "No");
    WriteFile(dir_ / "src/a.doc", "a");
    WriteFile(dir_ / "src/b.txt", "b");
  }

  std::string config() const { return dir_ / "korvisto.ini"; }
  // The full source path is repeated below the target: for a folder /t/x, src/a.doc is backed up
  // as /t/x/backup/t/x/src/a.doc. The slash operator binds tighter than the plus.
  std::string copy_of(const std::string& name) const { return dir_ / "backup" + dir_ / name; }
  bool DateWritten() const { return IniDocument::Load(config()).ValueExists("Backup", "Datum"); }

  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  Engine engine_;
  JobList jobs_;
};

TEST_F(BackupCommandTest, BacksUpWritesTheDateAndLogsInOrder) {
  WriteFile(config(), "[Backup]\r\nDatum=2014-12-14\r\n\r\n[Other]\r\nkey=1\r\n\r\n");
  // The target exists, so the question must not come up; if it did, this answer would refuse the
  // backup and fail the test.
  host_.drive_answer = false;
  testing::MakeDirs(dir_ / "backup");
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);

  EXPECT_TRUE(host_.drive_questions.empty());
  EXPECT_EQ(ReadFile(copy_of("src/a.doc")), "a");
  EXPECT_EQ(ReadFile(copy_of("src/b.txt")), "b");
  const IniDocument ini = IniDocument::Load(config());
  EXPECT_EQ(ini.ReadString("Backup", "Datum", ""), DateToIsoText(Now()));
  EXPECT_EQ(ini.ReadString("Other", "key", ""), "1");
  EXPECT_EQ(host_.timer_interval, 1000);
  EXPECT_FALSE(host_.busy);
  EXPECT_EQ(host_.closes, 0);
  EXPECT_EQ(host_.captions.front(), "Search for File to Backup");

  // Search line, a count line per mask, start, one line per copy, finish.
  const auto& lines = engine_.RunMessages.lines();
  // One search line, two masks, one start line, two copies and one finish line make seven. The
  // count lines are running totals, so the second mask reports 2, not 1.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_NE(lines[0].find(": Search files with Mask: *.doc;*.txt to Backup in "),
            std::string::npos);
  EXPECT_EQ(lines[1], "1 files found.");
  EXPECT_EQ(lines[2], "2 files found.");
  EXPECT_NE(lines[3].find(": Start Backup"), std::string::npos);
  EXPECT_EQ(lines[4], dir_ / "src/a.doc" + " → " + copy_of("src/a.doc"));
  EXPECT_EQ(lines[5], dir_ / "src/b.txt" + " → " + copy_of("src/b.txt"));
  EXPECT_NE(lines[6].find(": Backup finished 2 Files copied"), std::string::npos);

  // The finish caption is set by a timer tick, not by the command itself, and that tick also stops
  // the timer.
  host_.Tick();
  EXPECT_EQ(host_.captions.back(), "Backup finished 2 files copied");
  EXPECT_FALSE(host_.timer);
}

// A target of blanks counts as none: the command reports the error before it logs, scans or writes
// the ini file.
TEST_F(BackupCommandTest, BlankTargetIsRefusedBeforeAnything) {
  jobs_.Zielverzeichnis = " ";
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kRefused);
  EXPECT_EQ(host_.errors, std::vector<std::string>{kNoTargetFolderText});
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(config()));
}

TEST_F(BackupCommandTest, MissingTargetAsksAndAbortChangesNothing) {
  host_.drive_answer = false;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kRefused);
  EXPECT_EQ(host_.drive_questions, std::vector<std::string>{dir_ / "backup"});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "backup"));
  EXPECT_FALSE(std::filesystem::exists(config()));

  // The same command with the question confirmed goes on and creates the target folder itself.
  host_.drive_answer = true;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(copy_of("src/a.doc")), "a");
  EXPECT_EQ(MissingDriveQuestion("/mnt/usb"),
            "Drive /mnt/usb is not connected.\rConnect and Press Ok to Continue or Abort to Stop");
}

TEST_F(BackupCommandTest, AbortInTheScanEndsWithoutRunOrDate) {
  // The first call comes during the scan, so the abort strikes before any copy. Closeafterbackup
  // is on to show that an abort at this stage does not close the program.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  settings_.Closeafterbackup = true;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kAborted);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "backup"));
  EXPECT_FALSE(std::filesystem::exists(config()));
  EXPECT_EQ(host_.closes, 0);
  EXPECT_FALSE(host_.busy);
}

TEST_F(BackupCommandTest, AbortInTheRunStillWritesTheDateAndCloses) {
  // With a.doc and b.txt this makes 152 files, enough for the run to process messages once after
  // 100 copies and still have work left.
  for (int i = 0; i < 150; ++i) WriteFile(dir_ / "src/f" + std::to_string(i) + ".txt", "x");
  settings_.Closeafterbackup = true;
  int runs = 0;
  // The scan processes messages once per mask and once after the row; the run after 100 files.
  host_.on_process_messages = [&] {
    // Two masks and one row account for calls one to three, so the fourth is the run's first,
    // which comes at ResultCount 100.
    if (++runs == 4) engine_.AbortRun = true;
  };
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kAborted);
  EXPECT_EQ(engine_.ResultCount, 100);
  EXPECT_TRUE(DateWritten());
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(engine_.RunMessages.lines().back().find("Backup finished"), std::string::npos);
}

TEST_F(BackupCommandTest, MessageFileHoldsEveryLineOfTheProgramRun) {
  EXPECT_FALSE(WriteMessageFile(engine_, dir_ / ""));
  engine_.RunMessages.Add("before any scan");
  EXPECT_FALSE(WriteMessageFile(engine_, dir_ / ""));  // no scan ran: TargetBase is empty
  EXPECT_FALSE(std::filesystem::exists(dir_ / kMessageFileName));

  testing::MakeDirs(dir_ / "backup");
  BackupCommand(engine_, jobs_, config());
  // The first backup copied a.doc and b.txt; the second finds them up to date and copies this one
  // alone, hence "finished 1 Files copied". Lines of both runs have to be in the file.
  WriteFile(dir_ / "src/c.txt", "c");
  BackupCommand(engine_, jobs_, config());
  EXPECT_TRUE(WriteMessageFile(engine_, dir_ / ""));
  std::string expected;
  for (const std::string& line : engine_.RunMessages.lines()) expected += line + "\r\n";
  const std::string written = ReadFile(dir_ / kMessageFileName);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.substr(0, 15), "before any scan");
  EXPECT_NE(written.find("Backup finished 1 Files copied\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korvisto
