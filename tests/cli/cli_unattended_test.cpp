// Runs that nobody watches: cron mails what a run prints, the systemd journal keeps it with a
// priority for each line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace korvisto::testing {
namespace {

namespace fs = std::filesystem;

class CliUnattendedTest : public CliTreeTest {
 protected:
  // A second job row whose folder is gone; the backup of the first still runs.
  void AddMissingRow() {
    std::string text = ReadFile(config());
    text.replace(text.find("Anzahl=1"), 8,
                 "Anzahl=2\nVerzeichnis2=" + dir_ / "gone" + "\nFilter2=*.*\nAusschluss2=No");
    WriteFile(config(), text);
  }

  // Runs `args` as the shipped service does: standard output and error are one stream, which
  // JOURNAL_STREAM names.
  CliResult RunUnderJournal(std::vector<std::string> args) {
    args.insert(args.begin(), {"backup", "--config", config()});
    return RunCli(args, Env(), nullptr, "",
                  {"sh", "-c",
                   "export JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/1); "
                   "exec \"$0\" \"$@\" 2>&1"});
  }
};

TEST_F(CliUnattendedTest, QuietRunPrintsNothingWhenAllIsWellAndFailuresOnStandardError) {
  MakeDirs(target());
  const CliResult done = Run("backup", {"-q"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(done.err, "");
  ExpectMirrored("src/a.txt");

  const CliResult not_due = Run("backup", {"--if-due", "-q"});
  EXPECT_EQ(not_due.status, 0) << not_due.err;
  EXPECT_EQ(not_due.out, "");
  EXPECT_EQ(not_due.err, "");
  // Without -q the date of the next backup is what the command did: standard output.
  const CliResult told = Run("backup", {"--if-due"});
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_TRUE(told.out.starts_with("Next Backup at ")) << told.out;
  EXPECT_EQ(told.err, "");

  // A job folder that is gone: the failure goes where `>/dev/null` keeps it visible.
  AddMissingRow();
  fs::remove(app_data() + "korvisto.ini");  // the date: the next backup is due
  for (const char* flag : {"-q", "-v"}) {
    SCOPED_TRACE(flag);
    const CliResult failed = Run("backup", {"--if-due", flag});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(("\n" + failed.err).find("\nFolder not found: " + dir_ / "gone" + "\n"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.out.find("Folder not found: "), std::string::npos) << failed.out;
    if (std::string(flag) == "-q") {
      EXPECT_EQ(failed.out, "");
    }
  }
}

TEST_F(CliUnattendedTest, JournalGetsTheStartTheSummaryAndTheErrorsWithTheirPriorities) {
  MakeDirs(target());
  AddMissingRow();
  const std::regex marked("^<[346]>.*");
  struct Case {
    std::vector<std::string> args;
    bool file_lines;
  } cases[] = {{{"--if-due"}, false}, {{"--if-due", "-v"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    fs::remove_all(target());
    MakeDirs(target());
    const CliResult run = RunUnderJournal(c.args);
    EXPECT_EQ(run.status, 1) << run.out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(std::regex_match(line, marked)) << line;
    }
    EXPECT_NE(run.out.find(": Start Backup\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": Backup finished 3 Files copied\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<3>Folder not found: " + dir_ / "gone" + "\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("<6>" + dir_ / "src/a.txt" + " → ") != std::string::npos, c.file_lines)
        << run.out;
    ExpectMirrored("src/a.txt");
  }
}

}  // namespace
}  // namespace korvisto::testing
