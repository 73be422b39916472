#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvisto::cli {
namespace {

// What the command line was understood as, in one line: the command word, each argument in
// quotes, then each option given, in the order of CliOptions; or "error: " and the message of
// the UsageError.
std::string Understood(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"korvisto-cli"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  CliOptions options;
  try {
    options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  } catch (const UsageError& error) {
    return std::string("error: ") + error.what();
  }
  std::ostringstream text;
  text << options.command;
  for (const std::string& argument : options.arguments) text << " '" << argument << "'";
  const auto text_option = [&text](const char* name, const std::optional<std::string>& value) {
    if (value) text << " " << name << "='" << *value << "'";
  };
  const auto number_option = [&text](const char* name, const std::optional<int32_t>& value) {
    if (value) text << " " << name << "=" << *value;
  };
  const auto flag = [&text](const char* name, bool value) {
    if (value) text << " " << name;
  };
  text_option("config", options.config);
  number_option("pause", options.pause);
  text_option("prefix", options.prefix);
  if (options.hash) text << (*options.hash ? " hash" : " no-hash");
  number_option("mode", options.mode);
  text_option("to", options.to);
  text_option("root", options.root);
  number_option("max-delete", options.max_delete);
  flag("dry-run", options.dry_run);
  flag("if-due", options.if_due);
  flag("yes", options.yes);
  flag("help", options.help);
  flag("version", options.version);
  std::string line = text.str();
  if (line.starts_with(' ')) line.erase(0, 1);
  return line;
}

TEST(ParseCommandLine, Table) {
  struct Case {
    std::vector<std::string> words;
    const char* understood;
  } cases[] = {
      // Every command word.
      {{"list"}, "list"},
      {{"backup"}, "backup"},
      {{"restore"}, "restore"},
      {{"restore-folder", "/home/anna"}, "restore-folder '/home/anna'"},
      {{"compare"}, "compare"},
      {{"clean"}, "clean"},

      // "--name value" and "--name=value", before and after the command word.
      {{"list", "--pause", "5"}, "list pause=5"},
      {{"list", "--pause=5"}, "list pause=5"},
      {{"--pause", "0", "list"}, "list pause=0"},
      {{"--config", "/c.ini", "backup", "--yes"}, "backup config='/c.ini' yes"},
      {{"--config=/a=b.ini", "compare"}, "compare config='/a=b.ini'"},
      {{"list", "--prefix="}, "list prefix=''"},
      {{"list", "--prefix", "--pause"}, "list prefix='--pause'"},
      {{"list", "--pause", "2147483647"}, "list pause=2147483647"},
      {{"restore", "--to=/mnt/new", "--mode", "4", "--hash"}, "restore hash mode=4 to='/mnt/new'"},
      {{"--mode=0", "restore-folder", "/work", "--to", "/"},
       "restore-folder '/work' mode=0 to='/'"},
      {{"clean", "--root", "/", "--dry-run"}, "clean root='/' dry-run"},
      {{"backup", "--if-due", "--no-hash", "--prefix", "/home/anna/"},
       "backup prefix='/home/anna/' no-hash if-due"},
      {{"backup", "--dry-run", "--yes", "--pause", "1"}, "backup pause=1 dry-run yes"},
      {{"compare", "--hash", "--hash"}, "compare hash"},

      // "--" ends the options; a single dash is a word.
      {{"restore-folder", "--", "--odd"}, "restore-folder '--odd'"},
      {{"--", "list"}, "list"},
      {{"restore-folder", "-"}, "restore-folder '-'"},
      {{"list", "--", "--pause", "5"}, "error: unexpected word --pause"},

      // Help and version stand without a command, before any check of one.
      {{"--help"}, "help"},
      {{"--version"}, "version"},
      {{"list", "--version"}, "version"},
      {{"lst", "extra", "--help"}, "help"},
      {{"--help", "--frobnicate"}, "error: unknown option --frobnicate"},
      {{"--help=yes"}, "error: --help takes no value"},

      // Unknown commands and options.
      {{}, "error: no command given"},
      {{"--config", "/c.ini"}, "error: no command given"},
      {{"lst"}, "error: unknown command lst"},
      {{"--pause", "0", "Backup"}, "error: unknown command Backup"},
      {{"list", "--frobnicate"}, "error: unknown option --frobnicate"},
      {{"list", "--frobnicate=1"}, "error: unknown option --frobnicate"},
      {{"list", "-p"}, "error: unexpected word -p"},

      // Options that a command does not take.
      {{"list", "--hash"}, "error: list does not take --hash"},
      {{"compare", "--mode", "1"}, "error: compare does not take --mode"},
      {{"--to", "/x", "clean"}, "error: clean does not take --to"},
      {{"backup", "--root", "/"}, "error: backup does not take --root"},
      {{"restore", "--dry-run", "--mode=4"}, "restore mode=4 dry-run"},
      {{"clean", "--max-delete", "0"}, "clean max-delete=0"},
      {{"clean", "--max-delete=-1"}, "error: --max-delete needs a number of files, not '-1'"},
      {{"compare", "--dry-run"}, "error: compare does not take --dry-run"},
      {{"compare", "--if-due"}, "error: compare does not take --if-due"},

      // Missing and malformed values.
      {{"list", "--pause"}, "error: --pause needs a value"},
      {{"list", "--config"}, "error: --config needs a value"},
      {{"list", "--pause", "soon"}, "error: --pause needs a number of milliseconds, not 'soon'"},
      {{"list", "--pause=5ms"}, "error: --pause needs a number of milliseconds, not '5ms'"},
      {{"list", "--pause="}, "error: --pause needs a number of milliseconds, not ''"},
      {{"list", "--pause", "-1"}, "error: --pause needs a number of milliseconds, not '-1'"},
      {{"list", "--pause", "2147483648"},
       "error: --pause needs a number of milliseconds, not '2147483648'"},
      {{"restore", "--mode", "5"}, "error: --mode needs a restore mode from 0 to 4, not '5'"},
      {{"restore", "--mode", " 1"}, "error: --mode needs a restore mode from 0 to 4, not ' 1'"},
      {{"backup", "--yes=1"}, "error: --yes takes no value"},
      {{"backup", "--hash", "--no-hash"}, "error: --hash and --no-hash exclude each other"},
      {{"backup", "--if-due", "--dry-run"}, "error: --if-due and --dry-run exclude each other"},

      // Surplus and missing words.
      {{"list", "extra"}, "error: unexpected word extra"},
      {{"restore-folder", "/a", "/b"}, "error: unexpected word /b"},
      {{"restore-folder"}, "error: restore-folder needs more arguments"},
  };
  for (const Case& c : cases) {
    std::string line = "korvisto-cli";
    for (const std::string& word : c.words) line += " [" + word + "]";
    SCOPED_TRACE(line);
    EXPECT_EQ(Understood(c.words), c.understood);
  }
}

}  // namespace
}  // namespace korvisto::cli
