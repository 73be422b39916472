/*
 * Checks what korvisto-cli prints, for whom and on which stream. The first tests call the
 * formatting functions directly: which lines each verbosity shows, times and dates, and the JSON
 * summary. The tests on CliOutputTest then run whole commands on a small tree and look at the exit
 * status, standard output and standard error. Several of these build one run upon the state that
 * the run before left behind, so the order of their steps and table rows matters.
 */
#include "cli/cli_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "core/base/date_time.h"
#include "core/platform/clock.h"

namespace korvisto::cli {
namespace {

using korvisto::testing::CliResult;
using korvisto::testing::MakeDirs;
using korvisto::testing::WriteFile;
namespace fs = std::filesystem;

// In the expected strings a letter stands for a verbosity at which the line is shown and a dot for
// one at which it is not. For kCopied, ".nv ..v ..v" says that a person sees the line of a run
// from normal on, while the journal and a preview get it at verbose only. Errors read "qnv"
// throughout: no verbosity hides them.
TEST(ShowsLine, QuietNormalAndVerbose) {
  struct Case {
    RunEventKind kind;
    // At quiet, normal, verbose: of a run, of a run read by the journal, of a preview.
    const char* shown;
    // The stream of a run's line without --json, and its journal priority.
    const char* stream;
  } cases[] = {
      {RunEventKind::kBackupSearch, "..v ..v ..v", "err 6"},
      {RunEventKind::kRestoreSearch, "..v ..v ..v", "err 6"},
      {RunEventKind::kFilesFound, "..v ..v ..v", "err 6"},
      {RunEventKind::kCopyThreads, "..v ..v ..v", "err 6"},
      {RunEventKind::kRunStarted, ".nv .nv ..v", "out 6"},
      {RunEventKind::kCopied, ".nv ..v ..v", "out 6"},
      {RunEventKind::kDeleted, ".nv ..v ..v", "out 6"},
      {RunEventKind::kDifferentDate, ".nv ..v ..v", "out 6"},
      {RunEventKind::kRunFinished, ".nv .nv ..v", "out 6"},
      {RunEventKind::kRunStopped, ".nv .nv ..v", "out 6"},
      {RunEventKind::kCompareSummary, ".nv .nv ..v", "out 6"},
      {RunEventKind::kDriveSummary, ".nv .nv ..v", "out 6"},
      {RunEventKind::kError, "qnv qnv qnv", "err 3"},
      {RunEventKind::kFolderNotFound, "qnv qnv qnv", "err 3"},
      {RunEventKind::kFolderRefused, "qnv qnv qnv", "err 3"},
      {RunEventKind::kCleanGuarded, "qnv qnv qnv", "err 3"},
      {RunEventKind::kTargetGivenUp, ".nv .nv ..v", "err 3"},
      {RunEventKind::kLinkPassedOver, ".nv .nv .nv", "err 4"},
      {RunEventKind::kModeNotKept, ".nv .nv ..v", "err 4"},
      {RunEventKind::kLinksNotKept, ".nv .nv ..v", "err 4"},
      {RunEventKind::kNameNotStored, "qnv qnv qnv", "err 3"},
      {RunEventKind::kUnreadableName, "qnv qnv qnv", "err 3"},
      {RunEventKind::kTargetTraits, "..v ..v ..v", "err 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string shown;
    // The order of these three pairs is the order of the groups in the expected string. A preview
    // is asked about for a person only.
    for (const auto& [output, reader] :
         {std::pair(Output::kRun, Reader::kPerson), std::pair(Output::kRun, Reader::kJournal),
          std::pair(Output::kPreview, Reader::kPerson)}) {
      // Separates the groups without a space before the first, since the result is compared as a
      // whole.
      if (!shown.empty()) shown += ' ';
      shown += ShowsLine(output, Verbosity::kQuiet, reader, c.kind) ? 'q' : '.';
      shown += ShowsLine(output, Verbosity::kNormal, reader, c.kind) ? 'n' : '.';
      shown += ShowsLine(output, Verbosity::kVerbose, reader, c.kind) ? 'v' : '.';
    }
    EXPECT_EQ(shown, c.shown);
    const Severity severity = SeverityOf(c.kind);
    // Builds the same notation as the table, for example "err 4" for a warning. The numbers are
    // those of syslog: 3 for an error, 4 for a warning and 6 for information. Stream and severity
    // are independent of each other, as kRunStarted with "out 6" and kFilesFound with "err 6"
    // show.
    const std::string stream =
        std::string(LineStream(Output::kRun, false, c.kind) == stdout ? "out " : "err ") +
        (severity == Severity::kError     ? "3"
         : severity == Severity::kWarning ? "4"
                                          : "6");
    EXPECT_EQ(stream, c.stream);
    // A preview, and a run with --json, keep standard output for the listing or the answer.
    EXPECT_EQ(LineStream(Output::kPreview, false, c.kind), stderr);
    // Even the kinds marked "out" in the table must move to standard error here; one log line
    // among the JSON would make the output unreadable to a parser.
    EXPECT_EQ(LineStream(Output::kRun, true, c.kind), stderr);
  }
}

// The zones are POSIX rules written out in full, so the test needs no zone database. Their sign
// runs against that of ISO 8601: "CET-1" lies one hour east of UTC, and "3:30" lies west and gives
// -03:30. In June the second zone has summer time, so 19:03 UTC becomes 21:03+02:00.
TEST(IsoTime, LocalTimeWithItsOffset) {
  const std::time_t moment = 1'781'550'180;  // 2026-06-15 19:03:00 UTC
  struct Case {
    const char* zone;
    const char* iso;
  } cases[] = {{"UTC0", "2026-06-15T19:03:00+00:00"},
               {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-06-15T21:03:00+02:00"},
               {"<-0330>3:30", "2026-06-15T15:33:00-03:30"}};
  const char* before = std::getenv("TZ");
  // Copied at once, because the pointer from getenv may no longer be valid after the setenv calls
  // below.
  const std::string saved = before == nullptr ? "" : before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    // Makes the C library read the changed variable; without it, a conversion could go on using
    // the zone of the row before.
    tzset();
    EXPECT_EQ(IsoTime(moment), c.iso);
  }
  // The zone belongs to the whole process, so later tests would inherit the last row's. A variable
  // that was not set is removed again, not set to an empty value, which would be a different
  // state.
  if (before == nullptr) {
    unsetenv("TZ");
  } else {
    setenv("TZ", saved.c_str(), 1);
  }
  tzset();
}

// Dates for a person are the locale's where someone chose its formats, else ISO 8601.
TEST(ShownDate, TheLocalesFormatsOrIso8601) {
  // A date without a time is midnight, and ShownDateTime then leaves the time out, as the midnight
  // column expects.
  const TDateTime day = EncodeDateTime({.year = 2027, .month = 1, .day = 11});
  const TDateTime moment =
      EncodeDateTime({.year = 2027, .month = 1, .day = 11, .hour = 14, .minute = 5, .second = 9});
  Locale c_library{.short_date_format = "%m/%d/%y", .long_time_format = "%H:%M:%S"};
  // This flag, not the formats, leads to ISO 8601: the locale has usable formats of its own, and
  // "01/11/27" would come out if they were followed.
  c_library.chosen = false;
  const Locale german{.short_date_format = "%d.%m.%Y", .long_time_format = "%H:%M:%S"};
  const Locale american{.short_date_format = "%m/%d/%Y", .long_time_format = "%I:%M:%S %p"};
  struct Case {
    const char* name;
    Locale locale;
    const char* date;
    const char* date_time;
    const char* midnight;
  } cases[] = {
      {"C", c_library, "2027-01-11", "2027-01-11 14:05:09", "2027-01-11"},
      {"German", german, "11.01.2027", "11.01.2027 14:05:09", "11.01.2027"},
      {"American", american, "01/11/2027", "01/11/2027 02:05:09 PM", "01/11/2027"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownDate(moment, c.locale), c.date);
    EXPECT_EQ(ShownDateTime(moment, c.locale), c.date_time);
    EXPECT_EQ(ShownDateTime(day, c.locale), c.midnight);
  }
}

// The summary is filled by hand with a different number in each counter, so that two swapped
// fields would show.
TEST(FormatJson, OneLineOfValidUtf8WhateverThePathsHold) {
  CommandSummary summary;
  summary.command = "backup";
  summary.exit_status = 1;
  // The 4 differences appear nowhere in the expected line, where "differences" is the list itself.
  // Errors appear twice over, as the count 5 and as the list "failures", and the two need not
  // agree in length.
  summary.tally = {
      .copied = 2, .bytes_copied = 100012, .deleted = 3, .differences = 4, .errors = 5};
  summary.differences = {JsonObject().Add("path", "/a").Add("copy", "/b/a").Add("kind", "time")};
  summary.failures = {JsonObject().Add("path", "/c").Add("reason", "Permission denied")};
  // Expected as 1.235, rounded to three decimals and not cut off to 1.234.
  summary.seconds = 1.23456;
  summary.started = "2026-12-15T21:03:00+01:00";
  EXPECT_EQ(FormatJson(summary),
            "{\"format\":2,\"command\":\"backup\",\"started\":\"2026-12-15T21:03:00+01:00\","
            "\"exit_status\":1,\"copied\":2,\"deleted\":3,"
            "\"differences\":[{\"path\":\"/a\",\"copy\":\"/b/a\",\"kind\":\"time\"}],"
            "\"errors\":5,\"failures\":[{\"path\":\"/c\",\"reason\":\"Permission denied\"}],"
            "\"bytes\":100012,\"seconds\":1.235}");
  // The byte E9 alone is not valid UTF-8. It is expected as the four characters \xE9, the line
  // break as \n and the backslash doubled, so that they stay distinct; JSON then doubles each of
  // those backslashes once more. The quotation marks only get the escape of JSON itself.
  summary.message = "cannot find \"/home/caf\xE9\\a\nb\"";
  // The message comes last, after the seconds. The line compared above has no such key, as no
  // message was set there.
  EXPECT_TRUE(FormatJson(summary).ends_with(
      ",\"seconds\":1.235,\"message\":\"cannot find \\\"/home/caf\\\\xE9\\\\\\\\a\\\\nb\\\"\"}"))
      << FormatJson(summary);
}

// korvisto-cli's outputs on the tree, as a script reads them.
class CliOutputTest : public korvisto::testing::CliTreeTest {};

TEST_F(CliOutputTest, QuietAndVerboseChooseTheLinesOfARun) {
  // A folder that is not empty stands where the copy of a.txt belongs, so each of the three runs
  // has one failure to report and ends with status 1.
  MakeDirs(copy_of("src/a.txt") + "/in-the-way");  // a file that cannot be copied
  struct Case {
    const char* flag;
    bool scan_lines;
    bool run_lines;
  } cases[] = {{"-q", false, false}, {"", false, true}, {"-v", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Gives each round something to copy. Without it b.bin would be copied in the first round
    // only, and the later ones would have no line for it.
    fs::remove_all(copy_of("src/sub"));
    std::vector<std::string> args;
    // The empty flag stands for normal verbosity and is not passed on as a word.
    if (*c.flag != '\0') args.push_back(c.flag);
    const CliResult result = Run("backup", args);
    EXPECT_EQ(result.status, 1) << result.err;
    // Failures and the scan lines go to standard error, what the run did to standard output.
    EXPECT_NE(result.err.find("Error at: " + dir_ / "src/a.txt"), std::string::npos);
    EXPECT_EQ(result.out.find("Error at: "), std::string::npos) << result.out;
    // Comparing the two truth values checks both directions: the line must be there where the
    // table says true, and must be missing where it says false.
    EXPECT_EQ(result.err.find("Search files with Mask: *.* to Backup in ") != std::string::npos,
              c.scan_lines);
    EXPECT_EQ(result.err.find("3 files found.") != std::string::npos, c.scan_lines);
    EXPECT_EQ(result.out.find(dir_ / "src/sub/b.bin" + " → ") != std::string::npos, c.run_lines);
    EXPECT_EQ(result.out.find(": Backup finished ") != std::string::npos, c.run_lines);
    // At -q nothing at all may reach standard output, which is more than the absence of the two
    // lines tested above.
    EXPECT_EQ(result.out.empty(), !c.run_lines) << result.out;
    // The message file keeps the whole log whatever is printed.
    EXPECT_NE(
        korvisto::testing::ReadFile(app_data() + "Korvisto-Meldungen.txt").find("3 files found."),
        std::string::npos);
  }
}

// With --json, standard output holds one line of JSON; the log goes to standard error.
TEST_F(CliOutputTest, JsonSummaryOfEachRun) {
  // The rows depend on their order: the refused backup leaves no target, the next one creates it
  // with --yes, compare finds a copy changed in between, and clean finds a source removed. The
  // 100017 bytes are the three files of the tree, 5 for a.txt, 100000 for b.bin and 12 for the
  // third.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string json_body;  // from "exit_status" up to "seconds"
    bool log_on_stderr;
    std::string message;  // the start of the summary's message; "" for none
  } cases[] = {
      {"new target refused",
       {"backup"},
       "\"exit_status\":3,\"copied\":0,\"deleted\":0,\"differences\":[],"
       "\"errors\":0,\"failures\":[],\"bytes\":0,\"seconds\":",
       false,
       "The target folder " + target() + " does not exist yet. Run again with --yes"},
      {"backup",
       {"backup", "--yes"},
       "\"exit_status\":0,\"copied\":3,\"deleted\":0,\"differences\":[],"
       "\"errors\":0,\"failures\":[],\"bytes\":100017,\"seconds\":",
       true,
       ""},
      {"compare",
       {"compare", "--hash"},
       "\"exit_status\":1,\"copied\":0,\"deleted\":0,"
       "\"differences\":[{\"path\":\"" +
           dir_ / "src/a.txt" + "\",\"copy\":\"" + copy_of("src/a.txt") +
           "\",\"kind\":\"time\"}],\"errors\":0,\"failures\":[],"
           "\"bytes\":0,\"seconds\":",
       true,
       ""},
      {"clean",
       {"clean"},
       "\"exit_status\":0,\"copied\":0,\"deleted\":1,\"differences\":[],"
       "\"errors\":0,\"failures\":[],\"bytes\":0,\"seconds\":",
       true,
       ""},
      {"no configuration",
       {"restore", "-c", "/no/such.ini"},
       "\"exit_status\":2,\"copied\":0,\"deleted\":0,"
       "\"differences\":[],\"errors\":0,\"failures\":[],\"bytes\":0,\"seconds\":",
       false,
       "cannot find the configuration file /no/such.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Five letters like the "alpha" they replace, so the length agrees. The file is newly written,
    // though, and the one difference expected is of the kind "time", even with --hash.
    if (std::string(c.name) == "compare") WriteFile(copy_of("src/a.txt"), "ALPHA");
    if (std::string(c.name) == "clean") fs::remove(dir_ / "src/a.txt");
    std::vector<std::string> args = c.args;
    // Put behind the command word, which has to stay first because args.front() is compared with
    // the summary below.
    args.insert(args.begin() + 1, "--json");
    // A row with a -c of its own keeps it. The parser takes the last of two, so adding the tree's
    // configuration would undo the missing file that the row is about.
    if (std::ranges::find(args, "-c") == args.end()) args.insert(args.end(), {"-c", config()});
    const CliResult result = korvisto::testing::RunCli(args, Env());
    static const std::regex head(
        R"(^\{"format":2,"command":"[a-z]+","started":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d",)");
    EXPECT_TRUE(std::regex_search(result.out, head)) << result.out;
    EXPECT_NE(result.out.find("\"command\":\"" + c.args.front() + "\""), std::string::npos);
    EXPECT_NE(result.out.find(c.json_body), std::string::npos) << result.out;
    // Exactly one line break, and by the next check it stands at the very end, so a script can
    // read the summary as a single line.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_TRUE(result.out.ends_with("}\n")) << result.out;
    // A run that was refused or never began has no "Start " line, which is what log_on_stderr
    // tells apart.
    EXPECT_EQ(result.err.find("Start ") != std::string::npos, c.log_on_stderr) << result.err;
    // Only the opening quotation mark is part of the search, so the table may give just the start
    // of a message. In rows without one, the key itself must be missing.
    EXPECT_EQ(result.out.find(",\"message\":\"" + c.message) != std::string::npos,
              !c.message.empty())
        << result.out;
  }
  // What a backup that is not due prints instead of a run becomes the message.
  WriteFile(app_data() + "korvisto.ini", "[Backup]\nDatum=" + DateToIsoText(Now()) + "\n");
  // The configuration data now says that the last backup was today. The next is due seven days
  // later, and floor takes the time of day off Now() before the days are added. Having nothing to
  // do is a success, so the status is 0.
  const CliResult not_due = Run("backup", {"--if-due", "--json"});
  EXPECT_EQ(not_due.status, 0);
  EXPECT_NE(not_due.out.find(",\"message\":\"Next Backup at " +
                             DateToIsoText(std::floor(Now()) + 7) + "\","),
            std::string::npos)
      << not_due.out;
  // The date is also a field of its own, so a script need not take it out of the message.
  EXPECT_NE(not_due.out.find(",\"next_backup\":\"" + DateToIsoText(std::floor(Now()) + 7) + "\""),
            std::string::npos)
      << not_due.out;
  EXPECT_NE(not_due.err.find("Next Backup at "), std::string::npos);
}

// With --null, the listings give each name raw, followed by a NUL byte, for xargs -0.
// In the C locale show prints ISO 8601 dates, while the run log keeps the C library's own.
TEST_F(CliOutputTest, TheCLocaleShowsIsoDatesAndLogsAsEver) {
  const CliResult backup = Run("backup", {"--yes"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const std::string today = DateToIsoText(Now());
  const CliResult show = Run("show", {});
  EXPECT_NE(show.out.find("\nLast backup: " + today + "\n"), std::string::npos) << show.out;
  const std::string log = korvisto::testing::ReadFile(app_data() + "Korvisto-Meldungen.txt");
  // The two-digit groups with slashes are the C library's date format, unlike the ISO date that
  // show gives. The pattern accepts the first line of the file as well as a later one, and
  // requires the line to end in \r\n.
  static const std::regex c_stamp(R"((^|\n)\d\d/\d\d/\d\d \d\d:\d\d:\d\d: Start Backup\r\n)");
  EXPECT_TRUE(std::regex_search(log, c_stamp)) << log;
}

TEST_F(CliOutputTest, NullSeparatedNames) {
  MakeDirs(target());
  const std::string a = dir_ / "src/a.txt";
  const std::string b = dir_ / "src/sub/b.bin";
  // A name that is not valid UTF-8; these listings have to give its bytes unchanged, unlike the
  // JSON summary, which escapes them.
  const std::string cafe = dir_ / "src/caf\xE9.txt";
  // The names are sorted because their order in a listing is not what is tested. Text after the
  // last NUL byte is dropped by the loop, so this function alone would not notice a listing with
  // an unfinished end.
  const auto sorted_names = [](const std::string& out) {
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos;
         start = end + 1) {
      names.push_back(out.substr(start, end - start));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const CliResult list = Run("list", {"--null"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(sorted_names(list.out), (std::vector<std::string>{a, cafe, b}));
  // Three terminators for three names: the last name must have one too, and no empty entry may
  // follow.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\0'), 3);

  ASSERT_EQ(Run("backup", {}).status, 0);
  // One source is changed and one copy removed, the two reasons for a backup to copy a file. The
  // untouched a.txt must stay out of the preview.
  WriteFile(b, "changed");
  fs::remove(copy_of("src/caf\xE9.txt"));
  const CliResult dry = Run("backup", {"-n", "--null"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(sorted_names(dry.out), (std::vector<std::string>{cafe, b}));

  // From here on b.bin exists only in the backup. The restore preview names the place it would
  // write to, and the clean preview below names the copy it would delete; both can use the same
  // state because neither changes it.
  fs::remove(b);
  const CliResult restore = Run("restore", {"--dry-run", "--null"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(restore.out, b + '\0');

  const CliResult clean = Run("clean", {"-n", "--null"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, copy_of("src/sub/b.bin") + '\0');
}

}  // namespace
}  // namespace korvisto::cli
