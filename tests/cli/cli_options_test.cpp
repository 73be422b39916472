/*
 * Feeds word lists to ParseCommandLine and checks what it made of them, without running a command.
 * Understood turns the resulting CliOptions, a help text or a UsageError into one line of text, so
 * that a row of the first test is just the words typed and the line expected. A field missing from
 * that line goes unchecked, which makes Understood the place to extend when CliOptions grows. The
 * second test asks for the help texts themselves and checks their width and, for backup, the
 * options they name.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvisto::cli {
namespace {

// What the command line was understood as, in one line: the command word, each argument in
// quotes, then each option given, in the order of CliOptions; "text: " and the first line of a
// help text or the version; or "error: " and the message of the UsageError.
std::string Understood(const std::vector<std::string>& words) {
  // The first element stands for the program's name, as in main, so an empty word list still gives
  // an argc of 1 and ends in "no command given". The other pointers borrow from the strings in
  // words, which outlive the parse.
  std::vector<const char*> argv = {"korvisto-cli"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  // Declared before the try block because the lines after it read the result; when the parser
  // throws, it is never looked at.
  CliOptions options;
  try {
    options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  } catch (const UsageError& error) {
    // The prefix keeps a refusal apart from a success, so a row that expects an error cannot be
    // met by a command line that was accepted.
    return std::string("error: ") + error.what();
  }
  // A text takes precedence over the command and its options, which are then not shown at all. For
  // a text without a line break, find gives npos and substr returns the whole of it.
  if (options.text) return "text: " + options.text->substr(0, options.text->find('\n'));
  std::ostringstream text;
  text << options.command;
  // The quotes make the ends of an argument visible, so an empty word or one with blanks in it
  // still shows.
  for (const std::string& argument : options.arguments) text << " '" << argument << "'";
  // Tests whether a value is there, not whether it is empty: --prefix with an empty word shows as
  // prefix='', while an option that was not given shows nothing.
  const auto text_option = [&text](const char* name, const std::optional<std::string>& value) {
    if (value) text << " " << name << "='" << *value << "'";
  };
  // Presence decides here too, so --pause 0 shows as pause=0 and is not taken for a missing
  // option.
  const auto number_option = [&text](const char* name, const std::optional<int32_t>& value) {
    if (value) text << " " << name << "=" << *value;
  };
  const auto flag = [&text](const char* name, bool value) {
    if (value) text << " " << name;
  };
  text_option("config", options.config);
  number_option("pause", options.pause);
  // Three outcomes are kept apart: nothing is printed when --priority was not given, so the parser
  // must leave the field empty and not fill in a default.
  if (options.priority) {
    text << " priority=" << (*options.priority == RunPriority::kLow ? "low" : "normal");
  }
  text_option("prefix", options.prefix);
  // The optional holds three states: not given, --hash and --no-hash. The outer test is for
  // presence and the inner one for the value; dropping the dereference would print " hash" after
  // --no-hash as well.
  if (options.hash) text << (*options.hash ? " hash" : " no-hash");
  number_option("mode", options.mode);
  text_option("to", options.to);
  text_option("root", options.root);
  number_option("max-delete", options.max_delete);
  text_option("target", options.target);
  text_option("mask", options.mask);
  flag("exclude", options.exclude);
  flag("dry-run", options.dry_run);
  flag("if-due", options.if_due);
  flag("verify", options.verify);
  flag("yes", options.yes);
  flag("json", options.json);
  flag("null", options.null);
  // Quiet and verbose are values of one field, so at most one of these two words appears, and
  // normal verbosity prints neither. That is how the rows with -q and -v together show that the
  // later one won.
  flag("quiet", options.verbosity == Verbosity::kQuiet);
  flag("verbose", options.verbosity == Verbosity::kVerbose);
  return text.str();
}

// Each row is parsed afresh, so rows may be added or moved freely. The right-hand side must name
// the options in the order in which Understood prints them, not as typed: "-n --to /x restore
// --mode=4" is expected as "restore mode=4 to='/x' dry-run". Limits are tested on both sides, as
// with --pause, where 2147483647 is the largest int32_t and is taken, while 2147483648 is refused
// and not wrapped to a negative number.
TEST(ParseCommandLine, Table) {
  struct Case {
    std::vector<std::string> words;
    const char* understood;
  } cases[] = {
      // Every command word.
      {{"init"}, "init"},
      {{"add", "/home/anna"}, "add '/home/anna'"},
      {{"remove", "2"}, "remove '2'"},
      {{"target", "/mnt/backup"}, "target '/mnt/backup'"},
      {{"show"}, "show"},
      {{"check"}, "check"},
      {{"list"}, "list"},
      {{"backup"}, "backup"},
      {{"restore"}, "restore"},
      {{"restore-folder", "/home/anna"}, "restore-folder '/home/anna'"},
      {{"compare"}, "compare"},
      {{"clean"}, "clean"},

      // The set-up commands' options.
      {{"init", "--target", "/mnt/backup"}, "init target='/mnt/backup'"},
      {{"add", "docs", "--mask", "*.odt;*.ods"}, "add 'docs' mask='*.odt;*.ods'"},
      {{"add", "--exclude", "docs/old"}, "add 'docs/old' exclude"},
      {{"add", "docs", "--mask=*.x", "--exclude"}, "error: --mask excludes --exclude"},
      {{"init", "--mask", "*.x"}, "error: init does not take --mask"},
      {{"show", "--json"}, "show json"},
      {{"check", "--json"}, "check json"},
      {{"versions", "--json"}, "versions json"},
      {{"versions", "/a", "--null"}, "versions '/a' null"},
      {{"versions", "--null", "--json"}, "error: --json excludes --null"},
      {{"init", "--json"}, "error: init does not take --json"},
      {{"check", "-q"}, "error: check does not take -q"},

      // -c / --config anywhere; a command's options after its word, "--name value",
      // "--name=value" and short ones.
      {{"list", "--pause", "5"}, "list pause=5"},
      {{"list", "--pause=5"}, "list pause=5"},
      {{"-c", "/c.ini", "backup", "--yes"}, "backup config='/c.ini' yes"},
      {{"backup", "-c", "/c.ini"}, "backup config='/c.ini'"},
      {{"--config=/a=b.ini", "compare"}, "compare config='/a=b.ini'"},
      {{"-c", "/first.ini", "show", "--config", "/second.ini"}, "show config='/second.ini'"},
      {{"list", "--prefix", ""}, "list prefix=''"},
      {{"list", "--prefix=--pause"}, "list prefix='--pause'"},
      {{"list", "--pause", "2147483647"}, "list pause=2147483647"},
      {{"restore", "--to=/mnt/new", "--mode", "4", "--hash"}, "restore hash mode=4 to='/mnt/new'"},
      {{"restore-folder", "/work", "--mode=0", "--to", "/"},
       "restore-folder '/work' mode=0 to='/'"},
      {{"clean", "--root", "/", "-n"}, "clean root='/' dry-run"},
      {{"backup", "--if-due", "--no-hash", "--prefix", "/home/anna/"},
       "backup prefix='/home/anna/' no-hash if-due"},
      {{"backup", "--dry-run", "--yes", "--pause", "1"}, "backup pause=1 dry-run yes"},
      {{"compare", "--hash", "--hash"}, "compare hash"},
      {{"list", "--pause", "5", "--pause", "0", "-c", "/a", "-c", "/b"},
       "list config='/b' pause=0"},
      {{"clean", "-nq"}, "clean dry-run quiet"},
      {{"backup", "--if-due", "--priority", "normal"}, "backup priority=normal if-due"},
      {{"clean", "--priority=low"}, "clean priority=low"},
      {{"backup", "--priority", "idle"}, "error: --priority: needs low or normal, not 'idle'"},
      {{"list", "--priority", "low"}, "error: list does not take --priority"},
      {{"backup", "-q", "--json"}, "backup json quiet"},
      {{"compare", "-v"}, "compare verbose"},
      {{"clean", "-nv"}, "clean dry-run verbose"},
      {{"list", "--null", "--verbose"}, "list null verbose"},
      {{"backup", "-n", "--null"}, "backup dry-run null"},
      {{"restore-folder", "/w", "--null", "--dry-run"}, "restore-folder '/w' dry-run null"},
      {{"clean", "--dry-run", "--null", "-q"}, "clean dry-run null quiet"},

      // "--" ends the options; a single dash is a word.
      {{"restore-folder", "--", "--odd"}, "restore-folder '--odd'"},
      {{"restore-folder", "-"}, "restore-folder '-'"},
      {{"list", "--", "--pause", "5"}, "error: unexpected word --pause"},

      // Help texts and the version stand without a command, before any check of one.
      {{"--help"},
       "text: korvisto-cli: the backup commands of Korvisto without a display, for "
       "terminals,"},
      {{"-h"},
       "text: korvisto-cli: the backup commands of Korvisto without a display, for "
       "terminals,"},
      {{"help"},
       "text: korvisto-cli: the backup commands of Korvisto without a display, for "
       "terminals,"},
      {{"lst", "extra", "--help"},
       "text: korvisto-cli: the backup commands of Korvisto "
       "without a display, for terminals,"},
      {{"help", "backup"},
       "text: copy every file that is missing from the backup or differs "
       "from its copy,"},
      {{"backup", "--help"},
       "text: copy every file that is missing from the backup or "
       "differs from its copy,"},
      {{"clean", "-h"}, "text: delete from the backup every file whose source is gone"},
      {{"add", "-h"}, "text: add a folder to back up as the last job row; it must exist"},
      {{"help", "lst"}, "error: unknown command lst; did you mean 'list'?"},
      {{"help", "help"}, "text: show the options of COMMAND"},
      {{"--version"}, "text: korvisto-cli " KORVISTO_VERSION},
      {{"-V"}, "text: korvisto-cli " KORVISTO_VERSION},
      {{"list", "--version"}, "text: korvisto-cli " KORVISTO_VERSION},

      // Unknown commands and options.
      {{}, "error: no command given"},
      {{"--config", "/c.ini"}, "error: no command given"},
      {{"lst"}, "error: unknown command lst; did you mean 'list'?"},
      {{"Backup"}, "error: unknown command Backup; did you mean 'backup'?"},
      {{"bakcup", "-n"}, "error: unknown command bakcup; did you mean 'backup'?"},
      {{"frobnicate"}, "error: unknown command frobnicate"},
      {{"backup", "--hsah"}, "error: unknown option --hsah; did you mean '--hash'?"},
      {{"list", "--nul"}, "error: unknown option --nul; did you mean '--null'?"},
      {{"--confg=/c.ini", "list"}, "error: unknown option --confg; did you mean '--config'?"},
      {{"--frobnicate"}, "error: unknown option --frobnicate"},
      {{"list", "--frobnicate"}, "error: unknown option --frobnicate"},
      {{"list", "--frobnicate=1"}, "error: unknown option --frobnicate"},
      {{"list", "-p"}, "error: unknown option -p"},

      // Options that a command does not take; before or after its word alike.
      {{"list", "--hash"}, "error: list does not take --hash"},
      {{"list", "--json"}, "list json"},
      {{"compare", "--mode", "1"}, "error: compare does not take --mode"},
      {{"compare", "--null"}, "error: compare does not take --null"},
      {{"clean", "--to", "/x"}, "error: clean does not take --to"},
      {{"backup", "--root", "/"}, "error: backup does not take --root"},
      {{"compare", "--dry-run"}, "compare dry-run"},
      {{"list", "-n"}, "list dry-run"},
      {{"show", "-n", "--json"}, "show dry-run json"},
      {{"check", "-n"}, "check dry-run"},
      {{"versions", "-n"}, "versions dry-run"},
      {{"compare", "--if-due"}, "error: compare does not take --if-due"},
      {{"--pause", "0", "list"}, "list pause=0"},
      {{"-q", "backup"}, "backup quiet"},
      {{"-n", "--to", "/x", "restore", "--mode=4"}, "restore mode=4 to='/x' dry-run"},
      {{"--prefix=/home", "-c", "/c.ini", "backup", "-v"},
       "backup config='/c.ini' prefix='/home' verbose"},
      {{"--to", "/x", "clean"}, "error: clean does not take --to"},
      {{"restore", "--dry-run", "--mode=4"}, "restore mode=4 dry-run"},
      {{"clean", "--max-delete", "0"}, "clean max-delete=0"},

      // Missing and malformed values.
      {{"list", "--pause"}, "error: --pause needs a value: MS"},
      {{"list", "--config"}, "error: --config needs a value: FILE"},
      {{"list", "--pause", "soon"}, "error: --pause: needs a number of milliseconds, not 'soon'"},
      {{"list", "--pause=5ms"}, "error: --pause: needs a number of milliseconds, not '5ms'"},
      {{"list", "--pause", "-1"}, "error: --pause: needs a number of milliseconds, not '-1'"},
      {{"list", "--pause", "2147483648"},
       "error: --pause: needs a number of milliseconds, not '2147483648'"},
      {{"restore", "--mode", "5"}, "error: --mode: needs a restore mode from 0 to 4, not '5'"},
      {{"restore", "--mode", " 1"}, "error: --mode: needs a restore mode from 0 to 4, not ' 1'"},
      {{"clean", "--max-delete=-1"}, "error: --max-delete: needs a number of files, not '-1'"},
      {{"backup", "--yes=1"}, "error: --yes takes no value"},

      // Options that exclude or need each other.
      // Of two opposite options the last one wins.
      {{"backup", "--hash", "--no-hash"}, "backup no-hash"},
      {{"backup", "--no-hash", "--hash"}, "backup hash"},
      {{"clean", "-v", "-q"}, "clean quiet"},
      {{"clean", "-qv"}, "clean verbose"},
      {{"backup", "--if-due", "--dry-run"}, "error: --dry-run excludes --if-due"},
      {{"compare", "--hash", "--verify"}, "compare hash verify"},
      {{"compare", "--verify"}, "compare verify"},
      {{"compare", "--verify", "--no-hash"}, "error: --no-hash excludes --verify"},
      {{"backup", "--verify"}, "error: backup does not take --verify"},
      {{"backup", "-n", "--json"}, "backup dry-run json"},
      {{"clean", "-n", "--json", "--null"}, "error: --json excludes --null"},
      {{"clean", "-q", "-v"}, "clean verbose"},
      {{"backup", "--null"}, "error: --null requires --dry-run"},
      {{"restore", "--null"}, "error: --null requires --dry-run"},

      // Surplus and missing words.
      {{"list", "extra"}, "error: unexpected word extra"},
      {{"list", "backup"}, "error: unexpected word backup"},
      {{"restore-folder", "/a", "/b"}, "error: unexpected word /b"},
      {{"restore-folder"}, "error: FOLDER is required"},
      {{"add"}, "error: FOLDER is required"},
      {{"remove"}, "error: ROW|FOLDER is required"},
      {{"target"}, "error: DIR is required"},
  };
  for (const Case& c : cases) {
    // Brackets around each word show in a failure how the line was split: "[--pause=5]" is one
    // word and "[--pause] [5]" are two, though both give the same result.
    std::string line = "korvisto-cli";
    for (const std::string& word : c.words) line += " [" + word + "]";
    SCOPED_TRACE(line);
    // The left side is a std::string, so this compares characters and not the address of the
    // literal.
    EXPECT_EQ(Understood(c.words), c.understood);
  }
}

// The help is for a terminal of 80 columns, and names every option that the parser takes.
TEST(ParseCommandLine, HelpFitsATerminalAndNamesEveryOption) {
  // The empty name stands for the general help, which is asked for with "help" alone. A new
  // command has to be added here by hand, or the width of its help goes unchecked.
  const char* const commands[] = {
      "",     "init",   "add",     "remove",  "target", "show",           "check",
      "list", "backup", "restore", "compare", "clean",  "restore-folder", "versions"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    std::vector<const char*> argv = {"korvisto-cli", "help"};
    // An empty word must not be passed on, since the parser would get it as the name of a command;
    // it is left out, and argc is then 2 instead of 3.
    if (*command != '\0') argv.push_back(command);
    // The options returned are a temporary, so the text is taken out of them into a variable of
    // its own before the loop below reads it.
    const std::optional<std::string> help =
        ParseCommandLine(static_cast<int>(argv.size()), argv.data()).text;
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(help);
    std::istringstream lines(*help);
    for (std::string line; std::getline(lines, line);) {
      // Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the
      // form 10xxxxxx, and these are skipped. An arrow, E2 86 92, is three bytes long but counts
      // as one column.
      const auto columns =
          std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      // One less than the 80 columns, so that the last column stays free.
      EXPECT_LE(columns, 79) << line;
    }
  }
  std::vector<const char*> argv = {"korvisto-cli", "help", "backup"};
  // The 3 is the number of elements in argv and has to change with it. The string is copied out of
  // the temporary result, which is gone at the end of the statement.
  const std::string backup = *ParseCommandLine(3, argv.data()).text;
  // Options with a value are listed together with its placeholder, and those with a short form in
  // the "-n,--dry-run" spelling, so a change in either notation fails here too.
  for (const char* option :
       {"-n,--dry-run", "--if-due", "--hash", "--no-hash", "--yes", "--json", "--pause MS",
        "--prefix TEXT", "-q,--quiet", "-v,--verbose", "--null", "-c,--config FILE", "-h,--help"}) {
    // The two spaces in front demand an entry set off from the text, not a mention inside a
    // sentence, where one space would precede it. The space behind ends the name, so "--hash"
    // would not be met by a longer option that starts the same way.
    EXPECT_NE(backup.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace korvisto::cli
