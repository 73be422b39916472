#include "core/runs/commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/ini_document.h"
#include "core/platform/clock.h"
#include "core/platform/folder_lock.h"
#include "core/runs/message_file.h"
#include "core/runs/restore_run.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/lock_holders.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class CommandsTest : public testing::EngineFixture {
 protected:
  CommandsTest() {
    AddJobRow(dir_ / "src", "*.doc;*.txt", "No");
    WriteFile(src("a.doc"), "a");
    WriteFile(src("b.txt"), "b");
  }

  std::string config() const { return dir_ / "korvisto.ini"; }
  // Reads the ini file from disk each time. It is also asked where no such file has been written
  // and has to give false then.
  bool DateWritten() const { return IniDocument::Load(config()).ValueExists("Backup", "Datum"); }

  // Nothing a command does reaches the real home folder.
  testing::FakeHome home_;
};

TEST_F(CommandsTest, BacksUpWritesTheDateAndLogsInOrder) {
  WriteFile(config(), "[Backup]\r\nDatum=2014-12-14\r\n\r\n[Other]\r\nkey=1\r\n\r\n");
  host_.drive_answer = false;
  testing::MakeDirs(target());
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);

  EXPECT_TRUE(host_.drive_questions.empty());
  EXPECT_TRUE(host_.folder_questions.empty());
  EXPECT_EQ(ReadFile(copy_of("a.doc")), "a");
  EXPECT_EQ(ReadFile(copy_of("b.txt")), "b");
  const IniDocument ini = IniDocument::Load(config());
  EXPECT_EQ(ini.ReadString("Backup", "Datum", ""), DateToIsoText(Now()));
  EXPECT_EQ(ini.ReadString("Other", "key", ""), "1");
  EXPECT_EQ(host_.timer_interval, 1000);
  EXPECT_FALSE(host_.busy);
  EXPECT_EQ(host_.closes, 0);
  EXPECT_EQ(host_.captions.front(), "Search for File to Backup");

  // What the target holds, how many threads copy, the search line, a count line per mask, start,
  // one line per copy, finish.
  const auto& lines = engine_.RunMessages.Lines().value();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Target file system: " + target() + " holds every name and attribute");
  EXPECT_TRUE(lines[1].starts_with("Copies made on ")) << lines[1];
  EXPECT_NE(lines[2].find(": Search files with Mask: *.doc;*.txt to Backup in "),
            std::string::npos);
  EXPECT_EQ(lines[3], "1 files found.");
  EXPECT_EQ(lines[4], "2 files found.");
  EXPECT_NE(lines[5].find(": Start Backup"), std::string::npos);
  EXPECT_EQ(lines[6], src("a.doc") + " → " + copy_of("a.doc"));
  EXPECT_EQ(lines[7], src("b.txt") + " → " + copy_of("b.txt"));
  EXPECT_NE(lines[8].find(": Backup finished 2 Files copied"), std::string::npos);

  host_.Tick();
  EXPECT_EQ(host_.captions.back(), "Backup finished 2 files copied");
  EXPECT_FALSE(host_.timer);
}

// A target made up of blanks counts as none. The refusal comes before the scan, so there is no log
// line and no ini file.
TEST_F(CommandsTest, BlankTargetIsRefusedBeforeAnything) {
  jobs_.Zielverzeichnis = " ";
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kRefused);
  EXPECT_EQ(host_.errors, std::vector<std::string>{kNoTargetFolderText});
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(config()));
}

TEST_F(CommandsTest, NewTargetAsksAndNoChangesNothing) {
  host_.folder_answer = false;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kTargetMissing);
  EXPECT_EQ(host_.folder_questions, std::vector<std::string>{"The target folder " + target() +
                                                             " does not exist yet. Create it?"});
  EXPECT_TRUE(host_.drive_questions.empty());
  EXPECT_FALSE(std::filesystem::exists(target()));
  EXPECT_FALSE(std::filesystem::exists(config()));

  host_.folder_answer = true;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(copy_of("a.doc")), "a");
  EXPECT_EQ(MissingDriveQuestion("/mnt/usb"),
            "Drive /mnt/usb is not connected.\rConnect and Press Ok to Continue or Abort to Stop");
}

// A target below a mount point of the table whose drive is not mounted: OK and Abort both end
// the command with nothing written on the disk beneath, OK saying why once it has looked again.
TEST_F(CommandsTest, ATargetOnADriveThatIsNotMountedIsNeverWritten) {
  testing::MakeDirs(dir_ / "usb");
  WriteFile(dir_ / "fstab", "LABEL=usb " + dir_ / "usb" + " ext4 noauto,nofail 0 2\n");
  const testing::ScopedEnv fstab("KORVISTO_FSTAB", dir_ / "fstab");
  jobs_.Zielverzeichnis = dir_ / "usb/backup";
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    host_.drive_answer = ok;
    host_.drive_questions.clear();
    host_.errors.clear();
    for (const auto& command : std::vector<std::function<CommandOutcome()>>{
             [&] { return BackupCommand(engine_, jobs_, config()); },
             [&] { return CompareCommand(engine_, jobs_); },
             [&] { return CleanCommand(engine_, jobs_, [] { return std::string("/"); }); }}) {
      EXPECT_EQ(command(), CommandOutcome::kTargetMissing);
    }
    EXPECT_EQ(host_.drive_questions, std::vector<std::string>(3, dir_ / "usb/backup"));
    EXPECT_EQ(host_.errors, ok ? std::vector<std::string>(
                                     3, "The drive of " + dir_ / "usb/backup" + " is not mounted.")
                               : std::vector<std::string>{});
    EXPECT_TRUE(host_.folder_questions.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "usb"));
    EXPECT_FALSE(std::filesystem::exists(config()));
  }
}

// A target that cannot be written stops the backup before its scan with one error, not one per
// file.
TEST_F(CommandsTest, ATargetThatCannotBeWrittenIsSaidOnce) {
  testing::MakeDirs(target());
  testing::FaultOs os;
  os.FailFrom(testing::OsCall::kOpen, 1, EROFS, "/backup");
  {
    const ScopedOs installed(os);
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kNotWritable);
  }
  EXPECT_EQ(host_.errors, std::vector<std::string>{"The target folder " + target() +
                                                   " cannot be written: " + std::strerror(EROFS) +
                                                   ". Nothing was changed."});
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(copy_of("a.doc")));
  EXPECT_FALSE(DateWritten());
}

TEST_F(CommandsTest, AbortInTheScanEndsWithoutRunOrDate) {
  // Sets the flag in the first round of messages, which falls into the scan, so no copy is begun.
  host_.on_process_messages = [this] { engine_.AbortRun = true; };
  settings_.Closeafterbackup = true;
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kAborted);
  EXPECT_FALSE(std::filesystem::exists(target()));
  EXPECT_FALSE(std::filesystem::exists(config()));
  // The program stays open despite Closeafterbackup, because no run was started. An abort during
  // the run does close it.
  EXPECT_EQ(host_.closes, 0);
  EXPECT_FALSE(host_.busy);
}

TEST_F(CommandsTest, AbortInTheRunWritesNoDateAndCloses) {
  // With a.doc and b.txt this makes 152 files, enough for the run to pass its first hundred.
  for (int i = 0; i < 150; ++i) WriteFile(src("f" + std::to_string(i) + ".txt"), "x");
  settings_.Closeafterbackup = true;
  int runs = 0;
  // The scan processes messages once per mask and once after the row; the run after 100 files.
  host_.on_process_messages = [&] {
    // Two masks and the end of the row give three calls in the scan, so the fourth is the first
    // one of the run, after 100 copies.
    if (++runs == 4) engine_.AbortRun = true;
  };
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kAborted);
  EXPECT_EQ(engine_.ResultCount, 100);
  EXPECT_FALSE(DateWritten());
  // Unlike an abort in the scan, one in the run still honours Closeafterbackup.
  EXPECT_EQ(host_.closes, 1);
  EXPECT_NE(engine_.RunMessages.Lines().value().back().find("Backup stopped, 100 Files copied"),
            std::string::npos);
}

TEST_F(CommandsTest, MessageFileHoldsEveryLineOfTheProgramRun) {
  // Nothing has been logged yet. The call succeeds and reports false for "no file written".
  EXPECT_FALSE(WriteMessageFile(engine_, dir_ / "").value());
  engine_.RunMessages.Add("before any scan");
  EXPECT_FALSE(WriteMessageFile(engine_, dir_ / "").value());  // no scan ran: TargetBase is empty
  EXPECT_FALSE(std::filesystem::exists(dir_ / kMessageFileName));

  testing::MakeDirs(target());
  // Both backups add to one log, behind the line added by hand, so the file must hold all three
  // parts in order.
  BackupCommand(engine_, jobs_, config());
  WriteFile(src("c.txt"), "c");
  BackupCommand(engine_, jobs_, config());
  EXPECT_TRUE(WriteMessageFile(engine_, dir_ / "").value());
  std::string expected;
  // Every line ends in CR LF, the last one included.
  for (const std::string& line : engine_.RunMessages.Lines().value()) expected += line + "\r\n";
  const std::string written = ReadFile(dir_ / kMessageFileName);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.substr(0, 15), "before any scan");
  // The second backup copies just c.txt, since a.doc and b.txt already have matching copies.
  EXPECT_NE(written.find("Backup finished 1 Files copied\r\n"), std::string::npos);
}

TEST_F(CommandsTest, EveryCommandRefusesABlankTarget) {
  jobs_.Zielverzeichnis = "  ";
  bool asked = false;
  // Builds a callback that returns an empty optional of the type each command expects, taken from
  // the sample argument, and notes in asked that it was called. No command may ask for a choice
  // before it has checked the target.
  const auto never = [&asked]<typename T>(T) {
    return [&asked] {
      asked = true;
      return std::optional<T>();
    };
  };
  // The elements of a braced list are evaluated from first to last, so the commands run one after
  // another on the same engine.
  const CommandOutcome outcomes[] = {
      BackupCommand(engine_, jobs_, config()),
      RestoreCommand(engine_, jobs_, never(RestoreChoice{})),
      SelectiveRestoreCommand(engine_, jobs_, never(SelectiveRestoreChoice{})),
      CompareCommand(engine_, jobs_),
      CleanCommand(engine_, jobs_, never(std::string())),
  };
  for (const CommandOutcome outcome : outcomes) EXPECT_EQ(outcome, CommandOutcome::kRefused);
  EXPECT_FALSE(asked);
  // One message from each of the five commands.
  EXPECT_EQ(host_.errors.size(), 5u);
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
}

TEST_F(CommandsTest, RestorePutsTheBackupUnderTheChosenRoot) {
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  // An empty choice stands for a user who backs out, and it ends the command as refused.
  EXPECT_EQ(RestoreCommand(engine_, jobs_, [] { return std::optional<RestoreChoice>(); }),
            CommandOutcome::kRefused);

  const std::string root = dir_ / "root";
  const auto choose = [&] {
    // The blanks around the root must be cut off; the files are looked for below the bare path.
    return std::optional<RestoreChoice>({kOnlyMissing, " " + root + " "});
  };
  EXPECT_EQ(RestoreCommand(engine_, jobs_, choose), CommandOutcome::kCompleted);
  // The restored file lies at the root followed by its full old path, not directly in the root.
  EXPECT_EQ(ReadFile(root + src("a.doc")), "a");
  EXPECT_EQ(ReadFile(root + src("b.txt")), "b");
  EXPECT_EQ(host_.captions.back(), "Restore finished 2 Files write back");
  // No tick was needed: a restore shows its finish text and stops the timer before it returns.
  EXPECT_FALSE(host_.timer);
  EXPECT_FALSE(host_.busy);
}

// A restore that is shown first decides each file once: with the content check, each backup
// file is read once for the plan and not again for the run, which carries the plan out.
TEST_F(CommandsTest, ARestoreShownFirstDecidesEachFileOnce) {
  WriteFile(src("a.doc"), "the same content");
  WriteFile(src("b.txt"), "the old content");
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  // Changed after the backup, so the backup still holds "the old content" and this file is the one
  // to be replaced.
  WriteFile(src("b.txt"), "the new content");
  settings_.Hash = true;
  testing::FaultOs os;
  // Counts the opens of a.doc and of its copy, which only the content check reads.
  os.FailNth(testing::OsCall::kOpen, 1'000'000, EIO, "/a.doc");
  std::vector<PlannedRestore> shown;
  {
    // The replaced calls end with this block, before the checks below read a.doc themselves, so
    // those reads cannot add to the count.
    ScopedOs installed(os);
    EXPECT_EQ(RestoreCommand(
                  engine_, jobs_,
                  [] {
                    return std::optional<RestoreChoice>({kMissingAndChanged, "/"});
                  },
                  [&](const std::vector<PlannedRestore>& plan) {
                    shown = plan;
                    return true;
                  }),
              CommandOutcome::kCompleted);
  }
  // The plan lists just what will change: a.doc has the same content as its copy and does not
  // appear.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front().action, RestoreAction::kReplace);
  EXPECT_EQ(ReadFile(src("b.txt")), "the old content");
  EXPECT_EQ(ReadFile(src("a.doc")), "the same content");
  // The copy of a.doc and a.doc digested once each.
  EXPECT_EQ(os.Calls(testing::OsCall::kOpen), 2);
}

// Making the plan lets the window handle its messages, and a Close ends the command there.
TEST_F(CommandsTest, ACloseWhileARestoreIsPlannedEndsIt) {
  for (int i = 0; i < 150; ++i) WriteFile(src("f" + std::to_string(i) + ".txt"), "x");
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  // Drops the rounds counted during the backup, so the check further down sees those of the
  // restore alone.
  host_.messages_processed = 0;
  // A Close once the plan has begun: the scan before it leaves FileIndex at 0.
  host_.on_process_messages = [this] { engine_.AbortRun = engine_.FileIndex > 0; };
  bool asked = false;
  EXPECT_EQ(RestoreCommand(
                engine_, jobs_,
                [&] {
                  return std::optional<RestoreChoice>({kOnlyMissing, dir_ / "root"});
                },
                [&](const std::vector<PlannedRestore>&) {
                  asked = true;
                  return true;
                }),
            CommandOutcome::kAborted);
  EXPECT_GE(host_.messages_processed, 1);
  // The plan was cut short, so it must not be shown for approval, and nothing may be written below
  // the root.
  EXPECT_FALSE(asked);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "root"));
}

TEST_F(CommandsTest, SelectiveRestoreBringsBackOneFolder) {
  testing::MakeDirs(target());
  WriteFile(src("sub/c.txt"), "c");
  BackupCommand(engine_, jobs_, config());
  // Both the folder and a.doc are removed, but the choice names only the folder. That a.doc stays
  // missing shows that the selection limits the restore.
  std::filesystem::remove_all(src("sub"));
  std::filesystem::remove(src("a.doc"));
  const auto choose = [&] {
    return std::optional<SelectiveRestoreChoice>({kOnlyMissing, src("sub")});
  };
  EXPECT_EQ(SelectiveRestoreCommand(engine_, jobs_, choose), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(src("sub/c.txt")), "c");
  EXPECT_FALSE(std::filesystem::exists(src("a.doc")));
  EXPECT_EQ(host_.captions.back(), "Restore finished 1 Files write back");
}

// A root folder typed with a leading blank is the folder that the check accepted: nothing is
// written below the working folder.
TEST_F(CommandsTest, SelectiveRestoreUsesTheRootFolderWithoutBlanks) {
  testing::MakeDirs(target());
  WriteFile(src("sub/c.txt"), "c");
  BackupCommand(engine_, jobs_, config());
  testing::MakeDirs(dir_ / "work");
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_ / "work");
  const auto choose = [&] {
    return std::optional<SelectiveRestoreChoice>({kOnlyMissing, src("sub"), " " + dir_ / "root"});
  };
  const CommandOutcome outcome = SelectiveRestoreCommand(engine_, jobs_, choose);
  std::filesystem::current_path(old_cwd);
  EXPECT_EQ(outcome, CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(dir_ / "root" + src("sub/c.txt")), "c");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "work"));
}

// A child process that runs `run`, which calls the function it is given once the child holds
// what the test needs: the child says so on a pipe, and goes on when the test lets it.
class PausedChild {
 public:
  explicit PausedChild(const std::function<bool(const std::function<void()>& held)>& run) {
    EXPECT_EQ(pipe(taken_), 0);
    EXPECT_EQ(pipe(release_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(taken_[0]);
      close(release_[1]);
      const bool ok = run([this] {
        char byte = 0;
        if (write(taken_[1], "t", 1) != 1 || read(release_[0], &byte, 1) != 1) _exit(1);
      });
      _exit(ok ? 0 : 1);
    }
    close(taken_[1]);
    close(release_[0]);
    char byte = 0;
    EXPECT_EQ(read(taken_[0], &byte, 1), 1) << "the child did not get as far";
  }
  ~PausedChild() {
    close(taken_[0]);
    close(release_[1]);
  }
  pid_t pid() const { return pid_; }

  // Lets the child go on; returns whether it exited with success.
  bool Finish() {
    EXPECT_EQ(write(release_[1], "r", 1), 1);
    int status = -1;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int taken_[2];
  int release_[2];
  pid_t pid_;
};

// While another process runs on the same target folder, every command is refused before it
// changes anything, naming that process.
TEST_F(CommandsTest, CommandsAreRefusedWhileAnotherRunHoldsTheTarget) {
  testing::MakeDirs(dir_ / "backup");
  PausedChild child([this](const std::function<void()>& held) {
    const Result<FolderLock> lock = FolderLock::Take(dir_ / "backup/");
    if (lock) held();
    return lock.ok();
  });

  const std::string busy = TargetBusyText(dir_ / "backup", testing::TestProcessHolder(child.pid()));
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kBusy);
  EXPECT_EQ(CompareCommand(engine_, jobs_), CommandOutcome::kBusy);
  EXPECT_EQ(RestoreCommand(engine_, jobs_,
                           [] {
                             return std::optional<RestoreChoice>({0, "/"});
                           }),
            CommandOutcome::kBusy);
  EXPECT_EQ(
      CleanCommand(engine_, jobs_, [this] { return std::optional<std::string>(dir_.path()); }),
      CommandOutcome::kBusy);
  EXPECT_EQ(host_.errors, std::vector<std::string>(4, busy));
  EXPECT_FALSE(std::filesystem::exists(copy_of("a.doc")));
  EXPECT_FALSE(DateWritten());
  EXPECT_EQ(engine_.RunMessages.Count(), 0);

  EXPECT_TRUE(child.Finish());
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(copy_of("a.doc")), "a");
}

// Two targets that share a versions folder: while a backup into one keeps its versions there, a
// backup or clean of the other is refused; a compare, which keeps none, goes on.
TEST_F(CommandsTest, TwoTargetsSharingAVersionsFolderTakeTurns) {
  const std::string versions = dir_ / "versions";
  testing::MakeDirs(versions);
  settings_.Versionen = versions;
  testing::MakeDirs(dir_ / "other");
  PausedChild child([&](const std::function<void()>& held) {
    jobs_.Zielverzeichnis = dir_ / "other";
    host_.on_process_messages = [&] {
      host_.on_process_messages = nullptr;
      held();
    };
    return BackupCommand(engine_, jobs_, config()) == CommandOutcome::kCompleted;
  });

  testing::MakeDirs(target());
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kBusy);
  EXPECT_EQ(
      CleanCommand(engine_, jobs_, [this] { return std::optional<std::string>(dir_.path()); }),
      CommandOutcome::kBusy);
  const std::string busy =
      TargetBusyText(versions, testing::TestProcessHolder(child.pid()), HeldFolder::kVersions);
  EXPECT_EQ(host_.errors, std::vector<std::string>(2, busy));
  EXPECT_FALSE(std::filesystem::exists(copy_of("a.doc")));
  EXPECT_EQ(CompareCommand(engine_, jobs_), CommandOutcome::kCompleted);

  EXPECT_TRUE(child.Finish());
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(copy_of("a.doc")), "a");
}

// A job folder that is not there is an error: the other rows are backed up, no date is written,
// and the finish caption says that errors occurred.
TEST_F(CommandsTest, MissingJobFolderIsAnErrorAndWritesNoDate) {
  testing::MakeDirs(dir_ / "backup");
  jobs_.SetRowCount(3);
  jobs_.SetCell(kFolderColumn, 2, dir_ / "gone");
  jobs_.SetCell(kFilterColumn, 2, "*.*");
  jobs_.SetCell(kExcludeColumn, 2, "No");
  EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(copy_of("a.doc")), "a");
  EXPECT_FALSE(DateWritten());
  EXPECT_EQ(engine_.Tally.errors, 1);
  EXPECT_EQ(
      std::ranges::count(engine_.RunMessages.Lines().value(), "Folder not found: " + dir_ / "gone"),
      1);
  host_.Tick();
  EXPECT_EQ(host_.captions.back(), "Backup finished 2 files copied, 1 errors (see the messages)");

  EXPECT_EQ(CompareCommand(engine_, jobs_), CommandOutcome::kCompleted);
  EXPECT_EQ(host_.captions.back(),
            "Compare finished, no differences found, 1 errors (see the messages)");
}

// A backup folder inside its own source: later backups copy nothing new.
TEST_F(CommandsTest, BackupInsideItsSourceNeverCopiesItself) {
  // The copies have the same endings as their sources, so the masks would match them if the scan
  // entered the backup folder.
  jobs_.Zielverzeichnis = dir_ / "src/backup";
  testing::MakeDirs(jobs_.Zielverzeichnis);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    // Gives each round an empty log.
    engine_.RunMessages = RunLog();
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    // The first round copies a.doc and b.txt. Later ones find them unchanged and must not take the
    // copies for new sources.
    EXPECT_EQ(engine_.ResultCount, run == 0 ? 2 : 0);
    EXPECT_EQ(engine_.Tally.errors, 0);
  }
  // This is where a copy of the backup within itself would go: the target followed by its own full
  // path.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "src/backup" + dir_ / "src/backup"));
}

TEST_F(CommandsTest, CompareReportsDifferencesAndScansExcludedRows) {
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  WriteFile(copy_of("a.doc"), "changed");
  testing::MakeDirs(src("sub"));
  AddJobRow(src("sub"), "*.*", "Yes");
  EXPECT_EQ(CompareCommand(engine_, jobs_), CommandOutcome::kCompleted);
  EXPECT_EQ(engine_.ResultCount, 1);
  EXPECT_EQ(host_.captions.back(), "1 Files gave Errors");
  EXPECT_EQ(host_.timer_interval, 1000);
  int search_lines = 0;
  for (const std::string& line : engine_.RunMessages.Lines().value()) {
    search_lines += line.find(": Search files with Mask: ") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(search_lines, 1 + 2);  // the backup's row, then both rows of the compare
  host_.Tick();
  EXPECT_EQ(host_.captions.back(), "1 Files gave Errors");
}

TEST_F(CommandsTest, CleanDeletesOrphansAndRefusesABadRoot) {
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  std::filesystem::remove(src("b.txt"));
  // An empty root, a relative one and an absolute one that does not exist. Each is refused with a
  // single message, and the orphan b.txt must survive all three.
  for (const std::string& root : std::vector<std::string>{"", "relative", dir_ / "no-such-root"}) {
    SCOPED_TRACE(root);
    host_.errors.clear();
    EXPECT_EQ(CleanCommand(engine_, jobs_, [&] { return std::optional(root); }),
              CommandOutcome::kRefused);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_TRUE(host_.errors[0].ends_with(" Nothing was deleted.")) << host_.errors[0];
    EXPECT_TRUE(std::filesystem::exists(copy_of("b.txt")));
  }
  // With "/" as root, the sources are looked for at their own old places.
  EXPECT_EQ(CleanCommand(engine_, jobs_, [] { return std::optional<std::string>("/"); }),
            CommandOutcome::kCompleted);
  EXPECT_FALSE(std::filesystem::exists(copy_of("b.txt")));
  EXPECT_TRUE(std::filesystem::exists(copy_of("a.doc")));
  EXPECT_TRUE(engine_.RunMessages.Lines().value().back().ends_with(
      ": Finish Delete/Clear Run 1 Files were deleted"));
  // One of the two files in the backup was deleted; a.doc still has its source.
  host_.Tick();
  EXPECT_EQ(host_.captions.back(), "Cleaning finished 1 of 2 files deleted");
}

// The sources are looked for below the chosen root: where a job folder is missing there, its
// backup is kept whole, though the folder is still at its old place.
TEST_F(CommandsTest, CleanKeepsTheBackupOfFoldersMissingBelowTheRoot) {
  testing::MakeDirs(target());
  BackupCommand(engine_, jobs_, config());
  const std::string root = dir_ / "new-system";
  // The root itself exists, so it passes the root check, and the command gets as far as looking
  // for the job folder below it.
  testing::MakeDirs(root);
  EXPECT_EQ(CleanCommand(engine_, jobs_, [&] { return std::optional(root); }),
            CommandOutcome::kCompleted);
  // Neither file has a source below the root, so a clean without the guard would have deleted
  // both.
  EXPECT_TRUE(std::filesystem::exists(copy_of("a.doc")));
  EXPECT_TRUE(std::filesystem::exists(copy_of("b.txt")));
  EXPECT_EQ(engine_.ResultCount, 0);
  // The message names the place that was looked at, the root followed by the old folder path, and
  // comes once for the row, not once per file.
  EXPECT_EQ(std::ranges::count_if(engine_.RunMessages.Lines().value(),
                                  [&](const std::string& line) {
                                    return line.ends_with(": the source folder " + root +
                                                          std::string(dir_ / "src") +
                                                          " is missing");
                                  }),
            1);
}

}  // namespace
}  // namespace korvisto
