/*
 * Runs the backup command of korvisto-cli as a process on a small source tree and checks what it
 * leaves behind: exit status, both output streams, the copies, the message file and the date in
 * the default configuration. A test that expects copies first creates the target folder or passes
 * --yes, since a run without either ends with status 3. The other statuses seen here are 0 for
 * success, 1 for a run with errors, 2 for refused arguments and 128 plus the signal number for a
 * stopped run. Loops over cases reset the files that an earlier case wrote.
 */
#include <gtest/gtest.h>
#include <linux/ioprio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/cli_fixture.h"
#include "core/base/date_time.h"
#include "core/platform/clock.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliBackupTest : public testing::CliTreeTest {
 protected:
  // Hides the fixture's Run so that the tests pass only the options; the command name is put in
  // front here. The callback gets the process id and the output so far while the command runs.
  CliResult Run(std::vector<std::string> args,
                const testing::WhileRunning& while_running = nullptr) {
    return CliTreeTest::Run("backup", std::move(args), while_running);
  }
};

TEST_F(CliBackupTest, BacksUpThenFindsNothingToDo) {
  MakeDirs(target());
  // With -v the two streams hold the whole run log, as the message file keeps it: the scan lines
  // on standard error, what the run did on standard output.
  CliResult first = Run({"-v"});
  EXPECT_EQ(first.status, 0) << first.err;
  // The last name holds the single byte E9, which is not valid UTF-8, so this also checks that a
  // name's bytes reach the copy unchanged.
  for (const char* name : {"src/a.txt", "src/sub/b.bin", "src/caf\xE9.txt"}) ExpectMirrored(name);
  EXPECT_NE(first.out.find(dir_ / "src/sub/b.bin" + " → " + copy_of("src/sub/b.bin") + "\n"),
            std::string::npos);
  EXPECT_NE(first.out.find(": Backup finished 3 Files copied\n"), std::string::npos);

  EXPECT_NE(first.err.find("3 files found.\n"), std::string::npos) << first.err;
  EXPECT_EQ(first.out.find("3 files found."), std::string::npos) << first.out;

  // The message file holds the run log; the date goes into the default configuration.
  const std::string messages = ReadFile(app_data() + "Korvisto-Meldungen.txt");
  // Counts the lines of both streams. Each must be a whole line of the message file: the added
  // "\n" lets its first line match too, and "\r\n" rules out a mere beginning of a line. The equal
  // count below then shows that the file holds no further lines.
  size_t printed = 0;
  for (const std::string& stream : {first.out, first.err}) {
    std::istringstream lines(stream);
    for (std::string line; std::getline(lines, line); ++printed) {
      EXPECT_NE(("\n" + messages).find("\n" + line + "\r\n"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(static_cast<size_t>(std::count(messages.begin(), messages.end(), '\n')), printed);
  EXPECT_NE(ReadFile(app_data() + "korvisto.ini").find("[Backup]\r\nDatum="), std::string::npos);

  // Nothing has changed since the first run, so even with --hash no arrow line may appear.
  const CliResult second = Run({"--hash"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out.find("→"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos);
}

TEST_F(CliBackupTest, DryRunPrintsWhatWouldBeCopiedAndChangesNothing) {
  MakeDirs(target());
  // A copy with the same content and the source's time down to the nanosecond counts as up to
  // date. Of the three source files only two are left, hence exactly two lines of output.
  WriteFile(copy_of("src/a.txt"), "alpha");
  struct stat source;
  ASSERT_EQ(stat((dir_ / "src/a.txt").c_str(), &source), 0);
  testing::SetMtime(copy_of("src/a.txt"), source.st_mtim.tv_sec, source.st_mtim.tv_nsec);
  const CliResult result = Run({"--dry-run"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("a.txt"), std::string::npos);
  EXPECT_NE(result.out.find(dir_ / "src/sub/b.bin" + " → " + copy_of("src/sub/b.bin") + "\n"),
            std::string::npos);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);
  EXPECT_FALSE(fs::exists(copy_of("src/sub")));
  // Even the folder of the message file and the default configuration must not come into being, so
  // a dry run records neither a log nor a date.
  EXPECT_FALSE(fs::exists(app_data()));
}

TEST_F(CliBackupTest, NewTargetIsRefusedUnlessYes) {
  const CliResult refused = Run({});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err, "korvisto-cli: The target folder " + target() +
                             " does not exist yet. Run again with --yes to create it.\n");
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(app_data() + "korvisto.ini"));

  const CliResult created = Run({"--yes"});
  EXPECT_EQ(created.status, 0) << created.err;
  ExpectMirrored("src/a.txt");
}

TEST_F(CliBackupTest, FileThatCannotBeCopiedIsReportedAndTheRestIsDone) {
  // A folder that is not empty stands where the copy belongs, and a file cannot replace it.
  // Creating it also creates the target folder, so the run needs no --yes.
  MakeDirs(copy_of("src/a.txt") + "/in-the-way");
  const CliResult result = Run({});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error at: " + dir_ / "src/a.txt" + " → " + copy_of("src/a.txt")),
            std::string::npos);
  EXPECT_EQ(result.out.find("Error at: "), std::string::npos) << result.out;
  ExpectMirrored("src/sub/b.bin");
  EXPECT_NE(result.out.find(": Backup finished 2 Files copied\n"), std::string::npos);
}

TEST_F(CliBackupTest, ExitStatusSaysWhatWentWrong) {
  MakeDirs(target());
  // A message file that cannot be replaced: the backup is done, yet not all is well.
  MakeDirs(app_data() + "Korvisto-Meldungen.txt/in-the-way");
  const CliResult unsaved = Run({});
  EXPECT_EQ(unsaved.status, 1);
  EXPECT_NE(unsaved.err.find("cannot write the message file: "), std::string::npos) << unsaved.err;
  ExpectMirrored("src/a.txt");
  // The obstacle has to go before the second run, whose status 1 must come from the relative
  // folder alone.
  fs::remove_all(app_data() + "Korvisto-Meldungen.txt");

  // A job folder that is no absolute path: the other rows are backed up, no date is written.
  fs::remove(app_data() + "korvisto.ini");
  std::string text = ReadFile(config());
  // The 8 replaced characters are "Anzahl=1" itself; the job then has a second row whose folder is
  // relative. The first row is still run, and copies 0 files because the run before already copied
  // them.
  text.replace(text.find("Anzahl=1"), 8, "Anzahl=2\nVerzeichnis2=src\nFilter2=*.*");
  WriteFile(config(), text);
  const CliResult relative = Run({});
  EXPECT_EQ(relative.status, 1) << relative.out;
  EXPECT_NE(relative.err.find(": Folder is not an absolute path: src\n"), std::string::npos)
      << relative.err;
  EXPECT_NE(relative.out.find(": Backup finished 0 Files copied"), std::string::npos);
  EXPECT_FALSE(fs::exists(app_data() + "korvisto.ini"));
}

TEST_F(CliBackupTest, TerminationStopsAfterTheCurrentFileKeepsTheLogAndWritesNoDate) {
  // With 50 ms after each copy, these 60 files alone keep the run going for about 3 seconds, time
  // enough for the signal to arrive.
  for (int i = 0; i < 60; ++i) WriteFile(dir_ / "src/many/f" + std::to_string(i), "x");
  MakeDirs(target());
  // A pause after each copy keeps the run going long enough to be stopped in the middle; the
  // signal goes once the run has said that it started.
  bool sent = false;
  // The callback can be called again as output arrives, so `sent` makes sure that the signal goes
  // out once, and only if kill() succeeded.
  const CliResult result = Run({"--pause", "50"}, [&sent](pid_t pid, const CliResult& so_far) {
    if (!sent && so_far.out.find(": Start Backup\n") != std::string::npos) {
      sent = kill(pid, SIGTERM) == 0;
    }
  });
  ASSERT_TRUE(sent) << result.out;
  // The shell's convention for an end by signal: SIGTERM is 15, so the status is 143.
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
  EXPECT_EQ(result.out.find("Backup finished"), std::string::npos);
  EXPECT_NE(result.out.find("Start Backup"), std::string::npos);
  EXPECT_NE(result.out.find("Backup stopped, "), std::string::npos);
  EXPECT_NE(ReadFile(app_data() + "Korvisto-Meldungen.txt").find("Backup stopped, "),
            std::string::npos);
  EXPECT_FALSE(fs::exists(app_data() + "korvisto.ini"));
}

TEST_F(CliBackupTest, IfDueWithoutARecordedBackupBacksUp) {
  MakeDirs(target());
  const CliResult result = Run({"--if-due"});
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectMirrored("src/a.txt");
  EXPECT_NE(ReadFile(app_data() + "korvisto.ini").find("Datum="), std::string::npos);
}

TEST_F(CliBackupTest, IfDueTakesTheDateOfTheDefaultAndTheIntervalOfTheJobFile) {
  // A TDateTime counts in days, so the floor is today's midnight and minus 3 is a whole date, as
  // the configuration stores it. With an interval of 30 the next backup lies 27 days ahead and is
  // not due; the job file's interval of 2 has already passed.
  const TDateTime three_days_ago = std::floor(Now()) - 3;
  const std::string job_file = ReadFile(config());
  struct Case {
    const char* name;
    TDateTime last_backup;
    const char* default_settings;  // the default configuration's settings section
    const char* job_settings;      // added to the job file's settings section
    int interval;
    bool due;
  } cases[] = {
      {"long ago, interval 7", EncodeDateTime({.year = 2000, .month = 1, .day = 1}), "", "", 7,
       true},
      {"three days ago, interval of the default configuration", three_days_ago, "tage=30\n", "", 30,
       false},
      {"three days ago, interval of the job file first", three_days_ago, "tage=30\n", "tage=2\n", 2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty target and no message file. Otherwise a due run would find
    // copies and not report 3, and a run that is not due could not be shown to have left both
    // alone.
    fs::remove_all(target());
    MakeDirs(target());
    fs::remove(app_data() + "Korvisto-Meldungen.txt");
    const std::string stored_date = "Datum=" + DateToIsoText(c.last_backup);
    const std::string default_config = "[Backup]\n" + stored_date +
                                       "\n[Einstellungenformular]\nSektionVorhanden=1\n" +
                                       c.default_settings;
    WriteFile(app_data() + "korvisto.ini", default_config);
    std::string job = job_file;
    // Put in front of a key that the settings section already has, the added line lands in that
    // same section.
    job.insert(job.find("Sekunden="), c.job_settings);
    WriteFile(config(), job);

    const CliResult result = Run({"--if-due"});
    EXPECT_EQ(result.status, 0) << result.err;
    if (c.due) {
      EXPECT_NE(result.out.find(": Backup finished 3 Files copied\n"), std::string::npos);
      ExpectMirrored("src/a.txt");
      // A due run must have replaced the old date, while the other branch expects the file byte
      // for byte as it was.
      EXPECT_EQ(ReadFile(app_data() + "korvisto.ini").find(stored_date), std::string::npos);
    } else {
      EXPECT_EQ(result.out, "Next Backup at " + DateToIsoText(c.last_backup + c.interval) + "\n");
      EXPECT_FALSE(fs::exists(copy_of("src/a.txt")));
      EXPECT_FALSE(fs::exists(app_data() + "Korvisto-Meldungen.txt"));
      EXPECT_EQ(ReadFile(app_data() + "korvisto.ini"), default_config);
    }
  }
}

// The CPU and I/O priority of the process `pid` (its main thread, which runs the engine).
std::pair<int, int> PriorityOf(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // Field 19, nice, counted after the command name, which ends with the last ')'.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // What is left after the ")" and the space starts with field 3, the state, so the count starts
  // at 3 and the last of the 17 reads leaves field 19 in `field`. Searching for the last ")"
  // matters because a command name may itself contain spaces and brackets.
  for (int i = 3; i <= 19; ++i) fields >> field;
  // The C library has no wrapper for ioprio_get, hence the raw system call. Its result holds class
  // and level in one number, as IOPRIO_PRIO_VALUE builds it.
  return {std::stoi(field), static_cast<int>(syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, pid))};
}

TEST_F(CliBackupTest, UnattendedRunsLowerTheirPriority) {
  // Nice value 10, and level 7 of the best-effort class, the lowest of its levels 0 to 7.
  constexpr std::pair<int, int> kLow{10, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, 7)};
  constexpr std::pair<int, int> kNormal{0, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_NONE, 0)};
  struct Case {
    std::vector<std::string> args;
    const char* stored;  // added to the configuration's settings
    std::pair<int, int> priority;
  } cases[] = {
      {{"--if-due"}, "", kLow},
      {{"--if-due"}, "lowpriority=0\n", kNormal},
      {{"--if-due", "--priority", "normal"}, "", kNormal},
      {{}, "", kNormal},
      {{"--priority", "low"}, "lowpriority=0\n", kLow},
  };
  const std::string config_text = ReadFile(config());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.stored);
    fs::remove_all(target());
    MakeDirs(target());
    // Without a recorded date --if-due finds a backup due; a date left by the case before would
    // end the run before it copied anything.
    fs::remove(app_data() + "korvisto.ini");
    std::string text = config_text;
    text.insert(text.find("Sekunden="), c.stored);
    WriteFile(config(), text);
    // The pause after each copy keeps the run going while its priority is read.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--pause", "300"});
    std::optional<std::pair<int, int>> seen;
    const CliResult result = Run(args, [&](pid_t pid, const CliResult&) {
      if (seen) return;
      // The first copy shows that the run is at work, so its priority is read after startup and
      // not too early. The wait ends after 2000 steps of 5 ms, about 10 seconds, even if no copy
      // appears.
      for (int i = 0; i < 2000 && !fs::exists(copy_of("src/a.txt")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      seen = PriorityOf(pid);
    });
    EXPECT_EQ(result.status, 0) << result.err;
    // An empty `seen` equals no pair, so a case in which the callback never read the priority
    // fails too.
    EXPECT_EQ(seen, c.priority);
  }
}

TEST_F(CliBackupTest, IfDueIsForBackupsOnly) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"backup", "--if-due", "--dry-run"}, "--dry-run excludes --if-due"},
      {{"compare", "--if-due"}, "compare does not take --if-due"},
      {{"backup", "--if-due=yes"}, "--if-due takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Calls RunCli directly, since the cases name their own command and this class's Run would put
    // "backup" in front.
    const CliResult result = testing::RunCli(c.args, Env());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_NE(testing::RunCli({"help", "backup"}).out.find("--if-due"), std::string::npos);
}

}  // namespace
}  // namespace korvisto
