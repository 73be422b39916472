/*
 * Runs the set-up commands (init, add, remove, target, set, show, check) as a user would type them
 * and judges them by exit status, printed text and the bytes of the configuration file. Each
 * command is a process of its own, so what one leaves for the next is on disk, and the order of
 * the calls within a test matters. Status 0 means done and 2 refused; 1 stands for a row that is
 * there already or for findings of check. Expected texts are mostly compared whole, so a changed
 * word or line end in the program has to be changed here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "cli/cli_fixture.h"
#include "core/base/date_time.h"
#include "core/config/job_list_file.h"
#include "core/platform/clock.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// The set-up commands on the tree's home folder, its default configuration unless -c is given.
class CliSetUpTest : public testing::CliTreeTest {
 protected:
  // The name is appended without a separator, so app_data() has to end in a slash.
  std::string default_config() const { return app_data() + "korvisto.ini"; }

  // Relative names in `args` are resolved against `folder`; when it is empty, the child keeps the
  // test's working folder.
  CliResult Cli(const std::vector<std::string>& args, const std::string& folder = "") {
    return testing::RunCli(args, Env(), nullptr, folder);
  }

  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
  // 0100640 becomes 0640. If stat fails, the zeroed struct gives 0 and the test is marked as
  // failed but runs on.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

// A fresh home: a first backup in five commands.
TEST_F(CliSetUpTest, FirstBackupInFiveCommands) {
  // The target folder is made first, because target accepts a missing one too but adds a notice on
  // standard error.
  MakeDirs(target());
  const CliResult init = Cli({"init"});
  EXPECT_EQ(init.status, 0) << init.err;
  EXPECT_EQ(Mode(default_config()), 0600u);
  const CliResult add = Cli({"add", dir_ / "src"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "Row 1: " + dir_ / "src" + "\n");
  const CliResult target_set = Cli({"target", target()});
  EXPECT_EQ(target_set.status, 0) << target_set.err;
  // The list is written last, as the window program writes it.
  EXPECT_EQ(ReadFile(default_config()),
            "[Check]\r\nWroteSuccesful=1\r\n\r\n[Verzeichnisse]\r\nAnzahl=1\r\nVerzeichnis1=" +
                dir_ / "src" + "\r\nFilter1=*.*\r\nAusschluss1=No\r\nZielverzeichnis=" + target() +
                "\r\n\r\n");

  const CliResult backup = Cli({"backup"});
  EXPECT_EQ(backup.status, 0) << backup.err;
  // The byte E9 alone is not valid UTF-8. A file with such a name inside a job folder is still
  // backed up, although add refuses a job folder named like that.
  for (const char* name : {"src/a.txt", "src/sub/b.bin", "src/caf\xE9.txt"}) ExpectMirrored(name);

  const CliResult show = Cli({"show"});
  EXPECT_EQ(show.status, 0) << show.err;
  // The whole part of a TDateTime is the day and the fraction the time, so floor gives today and
  // adding 7 gives the date one default interval later.
  const TDateTime today = std::floor(Now());
  EXPECT_EQ(show.out, "Configuration: " + default_config() + "\nJob rows:\n  1  " + dir_ / "src" +
                          "  *.*\nTarget folder: " + target() +
                          "\nTarget file system: holds every name and attribute"
                          "\nSettings: pause 0 ms, full speed, every 7 days, prefix none, "
                          "content check off, close after backup off, unattended runs at low "
                          "priority, copy threads automatic\nVersions: off; turn them on with "
                          "'korvisto-cli set versions DIR'\n"
                          "Last backup: " +
                          DateToIsoText(today) + "\nNext backup: " + DateToIsoText(today + 7) +
                          "\n");
}

TEST_F(CliSetUpTest, InitNeverWritesOverAConfiguration) {
  const std::string before = ReadFile(config());
  // The command also names another target, so an init that wrote to the existing file would change
  // its bytes and be noticed below.
  const CliResult again = Cli({"init", "-c", config(), "--target", "/mnt/other"});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  EXPECT_EQ(ReadFile(config()), before);
  EXPECT_FALSE(fs::exists(app_data())) << "a configuration elsewhere needs no per-user folder";

  // The relative target "backup" has to be stored as the absolute target(), resolved against the
  // working folder given here. That folder is missing, which brings a notice but still status 0.
  const CliResult fresh =
      Cli({"init", "--config", dir_ / "new.ini", "--target", "backup"}, dir_.path());
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.err.find("does not exist yet"), std::string::npos) << fresh.err;
  EXPECT_NE(ReadFile(dir_ / "new.ini").find("Anzahl=0\r\nZielverzeichnis=" + target() + "\r\n"),
            std::string::npos);
}

// add, remove and target change the job list as the window program's Append, Delete and the
// target folder field would, and write the file as it does: atomically, keeping its encoding,
// its mode and its other sections.
TEST_F(CliSetUpTest, EditingCommandsChangeTheJobListAndKeepTheRest) {
  MakeDirs(dir_ / "src/old");
  MakeDirs(dir_ / "docs");
  const std::string config_file = dir_ / "edit.ini";
  const std::string settings =
      "[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=0\r\n\r\n";
  // The file starts with a UTF-8 byte order mark and a settings section that the editing commands
  // have no business with; both must come through every edit unchanged.
  WriteFile(config_file, "\xEF\xBB\xBF" + settings +
                             "[Verzeichnisse]\r\nAnzahl=0\r\nZielverzeichnis=/mnt/backup\r\n");
  // 0640 differs from the 0600 that init gives a new file, so a rewrite that lost the old mode
  // would show.
  chmod(config_file.c_str(), 0640);
  // The cases run in order on one file, each starting from the rows the one before left; a refused
  // case therefore repeats its predecessor's rows. A new case in the middle shifts the expected
  // rows of those after it. Near the end, "remove src" is refused because two rows name that
  // folder, and "remove 2" then picks one by its number.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string rows;  // [Verzeichnisse] afterwards, without Anzahl, one "folder|masks|flag" a row
  } cases[] = {
      {{"add", "src"}, 0, "@/src|*.*|No"},
      {{"add", "./src/old/", "--exclude"}, 0, "@/src|*.*|No @/src/old|*.*|Yes"},
      {{"add", "docs", "--mask", "*.odt;*.ods"},
       0,
       "@/src|*.*|No @/src/old|*.*|Yes @/docs|*.odt;*.ods|No"},
      {{"add", "missing"}, 2, "@/src|*.*|No @/src/old|*.*|Yes @/docs|*.odt;*.ods|No"},
      {{"remove", "2"}, 0, "@/src|*.*|No @/docs|*.odt;*.ods|No"},
      {{"remove", "3"}, 2, "@/src|*.*|No @/docs|*.odt;*.ods|No"},
      {{"remove", "0"}, 2, "@/src|*.*|No @/docs|*.odt;*.ods|No"},
      {{"remove", "docs/"}, 0, "@/src|*.*|No"},
      {{"remove", "docs"}, 2, "@/src|*.*|No"},
      // The same row twice is refused; the same folder with other masks is a row of its own.
      {{"add", "src"}, 1, "@/src|*.*|No"},
      {{"add", "./src/"}, 1, "@/src|*.*|No"},
      {{"add", "src/", "--mask", "*.txt"}, 0, "@/src|*.*|No @/src|*.txt|No"},
      {{"remove", "src"}, 2, "@/src|*.*|No @/src|*.txt|No"},
      {{"remove", "2"}, 0, "@/src|*.*|No"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.args) line += word + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> args = c.args;
    // The configuration is named by its full path, while the folders in the cases are relative to
    // dir_, the working folder of the run.
    args.insert(args.end(), {"-c", config_file});
    const CliResult result = Cli(args, dir_.path());
    EXPECT_EQ(result.status, c.status) << result.err;

    JobList jobs;
    // The rows are read back with the program's own loader, so this checks what a later run would
    // see; the exact bytes are compared after the loop.
    LoadJobList(jobs, config_file, nullptr);
    std::string rows;
    // Row 0 is skipped and RowCount() includes it: a count of 3 gives two entries, joined by one
    // space.
    for (int row = 1; row < jobs.RowCount(); ++row) {
      rows += (row > 1 ? " " : "") + jobs.Cell(0, row) + "|" + jobs.Cell(1, row) + "|" +
              jobs.Cell(2, row);
    }
    std::string expected = c.rows;
    // Each '@' in the expected rows stands for the test's folder, so "@/src|*.*|No" becomes the
    // full path with the same masks and flag. The search starts from the front each time, so the
    // path itself must not contain an '@'.
    for (size_t at; (at = expected.find('@')) != std::string::npos;) {
      expected.replace(at, 1, dir_.path());
    }
    EXPECT_EQ(rows, expected);
  }
  // Here -c stands before the folder, whereas the cases above put it last; both orders have to
  // work.
  const CliResult target_set = Cli({"target", "-c", config_file, "backup"}, dir_.path());
  EXPECT_EQ(target_set.status, 0) << target_set.err;
  EXPECT_EQ(target_set.out, "Target folder: " + target() + "\n");
  EXPECT_NE(target_set.err.find("does not exist yet"), std::string::npos) << target_set.err;

  // One row is left after the last remove, so Anzahl is 1 and no keys of the removed rows may
  // remain. The settings keep their place before the list.
  EXPECT_EQ(ReadFile(config_file),
            "\xEF\xBB\xBF" + settings +
                "[Verzeichnisse]\r\nAnzahl=1\r\nVerzeichnis1=" + dir_ / "src" +
                "\r\nFilter1=*.*\r\nAusschluss1=No\r\nZielverzeichnis=" + target() + "\r\n\r\n");
  EXPECT_EQ(Mode(config_file), 0640u);
  EXPECT_FALSE(fs::exists(app_data()));
}

// A folder whose name is not UTF-8 cannot be kept in a configuration file as it is: add and
// target refuse it with the reason, and the file stays as it was.
TEST_F(CliSetUpTest, NamesThatAreNotUtf8AreRefusedNotMangled) {
  MakeDirs(dir_ / "caf\xE9");
  // init has to succeed first, since without a configuration both commands would be refused for
  // that reason instead.
  ASSERT_EQ(Cli({"init"}).status, 0);
  const std::string before = ReadFile(default_config());
  for (const std::string command : {"add", "target"}) {
    SCOPED_TRACE(command);
    const CliResult result = Cli({command, dir_ / "caf\xE9"});
    EXPECT_EQ(result.status, 2);
    // The doubled backslash makes the expected text hold the four characters \xE9: the message
    // spells out the invalid byte instead of printing it raw.
    EXPECT_NE(result.err.find("the name " + dir_ / "caf\\xE9" + " is not valid UTF-8"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(default_config()), before);
  }
}

TEST_F(CliSetUpTest, EditingNeedsAConfiguration) {
  // The first list spells out its type because the element type is deduced from it; the bare
  // braces after it could not supply one. No init runs in this test, so the default file is
  // missing for each command.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"add", dir_ / "src"},
                                               {"remove", "1"},
                                               {"target", "/mnt"},
                                               {"show"},
                                               {"check"}}) {
    SCOPED_TRACE(args.front());
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("cannot find the configuration file " + default_config()),
              std::string::npos)
        << result.err;
    // A refused command must not leave a new file behind, or the next one in the loop would find a
    // configuration.
    EXPECT_FALSE(fs::exists(default_config()));
  }
}

TEST_F(CliSetUpTest, ShowPrintsTheRowsTheSettingsAndWhenTheNextBackupIsDue) {
  // With an interval of 2 days, a backup made 3 days ago was due again yesterday, so show has to
  // say "due now" rather than give a date.
  const TDateTime three_days_ago = std::floor(Now()) - 3;
  // The settings and the last date stand in the default file, while -c below names a file with
  // nothing but the job list. The output has to join the two. Sekunden=25 is shown as 25 ms,
  // despite the key's name.
  WriteFile(default_config(), "[Backup]\nDatum=" + DateToIsoText(three_days_ago) +
                                  "\n[Einstellungenformular]\nSektionVorhanden=1\ntage=2\n"
                                  "Hash=1\nprefix=/home/\nSekunden=25\nlowpriority=0\n");
  // Row 1 has no Ausschluss key and counts as included, and row 2 needs no Filter key because it
  // is excluded. The single byte E9 in row 3 has to be printed as the UTF-8 pair C3 A9.
  WriteFile(dir_ / "job.ini",
            "[Verzeichnisse]\nAnzahl=3\nVerzeichnis1=/home/anna\nFilter1=*.odt\n"
            "Verzeichnis2=/home/anna/tmp\nAusschluss2=Yes\nVerzeichnis3=/home/caf\xE9\n"
            "Filter3=*.*\nZielverzeichnis=\n");  // a Windows-1252 file
  const CliResult result = Cli({"show", "-c", dir_ / "job.ini"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Configuration: " + dir_ / "job.ini" +
                            "\nJob rows:\n  1  /home/anna  *.odt\n  2  /home/anna/tmp  "
                            "(excluded)\n  3  /home/caf\xC3\xA9  *.*\n"
                            "Target folder: none; set one with 'korvisto-cli target DIR'\n"
                            "Settings: pause 25 ms, leaving the disk to other programs, every 2 "
                            "days, prefix /home/, content check on, close after backup off, "
                            "unattended runs at normal priority, copy threads automatic\n"
                            "Versions: off; turn them on with "
                            "'korvisto-cli set versions DIR'\n"
                            "Last backup: " +
                            DateToIsoText(three_days_ago) + "\nNext backup: due now\n");
}

TEST_F(CliSetUpTest, SetPausePriorityAndThreadsAreStoredAsTheDialogStoresThem) {
  ASSERT_EQ(Cli({"init"}).status, 0);
  // The cases build on each other: after a refused value, show must still give the one stored
  // before, as with "-1" after pause 0. The texts in `shown` run on to the comma or line end, so
  // "copy threads 4" cannot be taken for 40.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;   // standard output, or else the end of standard error
    std::string shown;  // what show then says of the settings
  } cases[] = {
      {{"pause", "15"},
       0,
       "Pause: 15 ms, leaving the disk to other programs\n",
       "pause 15 ms, leaving the disk to other programs,"},
      {{"pause", "0"}, 0, "Pause: 0 ms, full speed\n", "pause 0 ms, full speed,"},
      {{"pause", "-1"},
       2,
       "the pause needs a number of milliseconds, not '-1'\n",
       "pause 0 ms, full speed,"},
      {{"pause", "ten"}, 2, "not 'ten'\n", "pause 0 ms, full speed,"},
      {{"pause", "5", "--days", "3"},
       2,
       "--days goes with 'set versions'\n",
       "pause 0 ms, full speed,"},
      {{"priority", "normal"},
       0,
       "Unattended runs: normal priority\n",
       "unattended runs at normal priority,"},
      {{"priority", "idle"},
       2,
       "the priority is low or normal, not 'idle'\n",
       "unattended runs at normal priority,"},
      {{"priority", "low"},
       0,
       "Unattended runs: low priority\n",
       "unattended runs at low priority,"},
      {{"threads", "4"}, 0, "Copy threads: 4\n", "copy threads 4\n"},
      {{"threads", "-2"},
       2,
       "the threads need a number (0: automatic), not '-2'\n",
       "copy threads 4\n"},
      {{"threads", "0"}, 0, "Copy threads: automatic\n", "copy threads automatic\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.at(1));
    std::vector<std::string> args{"set"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    // On success the whole output has to match; on refusal only the end of the message is
    // compared, so text before it does not matter.
    if (c.status == 0) {
      EXPECT_EQ(result.out, c.said);
    } else {
      EXPECT_TRUE(result.err.ends_with(c.said)) << result.err;
    }
    const std::string show = Cli({"show"}).out;
    EXPECT_NE(show.find(c.shown), std::string::npos) << show;
  }
  // The last accepted values are pause 0, priority low and threads 0, hence Sekunden=0,
  // lowpriority=1 and threads=0. Automatic threads are stored as 0, not by leaving the key out.
  const std::string stored = ReadFile(default_config());
  EXPECT_NE(stored.find("[Einstellungenformular]\r\nSektionVorhanden=1\r\nSekunden=0\r\n"
                        "lowpriority=1\r\nthreads=0\r\n"),
            std::string::npos)
      << stored;
}

TEST_F(CliSetUpTest, CheckReportsByLineAndSaysSoInItsExitStatus) {
  WriteFile(dir_ / "broken.ini",
            "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=src\nAusschluss1=yes\n"
            "Verzeichnis2=/x\nZielverzeichnis=" +
                target() + "\n[Extra]\n");
  const CliResult broken = Cli({"check", "-c", dir_ / "broken.ini"});
  EXPECT_EQ(broken.status, 1) << broken.err;
  const std::string file = dir_ / "broken.ini";
  EXPECT_EQ(broken.out,
            file + ":3: Verzeichnis1=src is no absolute folder: the row is not backed up\n" + file +
                ":4: Ausschluss1=yes is not \"Yes\": the folder is backed up\n" + file +
                ":5: Verzeichnis2 is beyond Anzahl=1: the row is not read\n" + file +
                ":7: section [Extra] is unknown; nothing reads it\n");

  const CliResult clean = Cli({"check", "--config", config()});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, config() + ": no findings\n");

  // A folder with the name of a configuration file exists but cannot be read as one. Like a
  // missing file it gives status 2 and nothing on standard output, which keeps it apart from
  // status 1, a file that was read and has findings.
  MakeDirs(dir_ / "folder.ini");
  for (const std::string& unreadable : {dir_ / "missing.ini", dir_ / "folder.ini"}) {
    SCOPED_TRACE(unreadable);
    const CliResult result = Cli({"check", "-c", unreadable});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(unreadable), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace korvisto
