// The README and the manual page name every option that the help names, and no other.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "support/temp_dir.h"

namespace korvisto::cli {
namespace {

const char* const kCommands[] = {
    "init",    "add",   "remove",         "target",   "show",
    "check",   "set",   "list",           "backup",   "restore",
    "compare", "clean", "restore-folder", "versions", "restore-version"};

std::string Help(const char* command) {
  std::vector<const char*> argv = {"korvisto-cli", "help"};
  if (command != nullptr) argv.push_back(command);
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data()).text.value_or("");
}

// Every option name ("-n", "--dry-run") of the lines of a help that describe options.
std::set<std::string> OptionsInHelp() {
  std::set<std::string> options;
  std::vector<std::string> helps = {Help(nullptr)};
  for (const char* command : kCommands) helps.push_back(Help(command));
  const std::regex name(R"(--?[a-z][a-z-]*)");
  for (const std::string& help : helps) {
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("  -")) continue;
      const std::string names = line.substr(2, line.find(' ', 2) - 2);
      for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) {
        options.insert(it->str());
      }
    }
  }
  return options;
}

// The long options that `text` names, and whether it names `option` as a word of its own.
std::set<std::string> LongOptionsIn(const std::string& text) {
  std::set<std::string> options;
  const std::regex name(R"((^|[^a-zA-Z0-9-])(--[a-z][a-z-]*[a-z]))");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    options.insert((*it)[2].str());
  }
  return options;
}

bool Names(const std::string& text, const std::string& option) {
  const std::regex word("(^|[^a-zA-Z0-9-])" + option + "($|[^a-zA-Z0-9-])");
  return std::regex_search(text, word);
}

// The manual page as text: "\-" is a dash there. The lines of its examples that run systemctl
// name that program's options, and are left out.
std::string ManualPage() {
  std::string text = testing::ReadFile(KORVISTO_SOURCE_DIR "/data/man/korvisto-cli.1");
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  std::istringstream lines(text);
  std::string page;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("systemctl ")) page += line + "\n";
  }
  return page;
}

// The README's part about korvisto-cli.
std::string ReadmeCommandLine() {
  const std::string text = testing::ReadFile(KORVISTO_SOURCE_DIR "/README.md");
  const size_t start = text.find("\n## Command line\n");
  const size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end - start);
}

TEST(Documentation, NamesEveryOptionOfTheHelpAndNoOther) {
  const std::set<std::string> help = OptionsInHelp();
  ASSERT_GT(help.size(), 25u);
  const struct {
    const char* name;
    std::string text;
  } documents[] = {{"manual page", ManualPage()}, {"README", ReadmeCommandLine()}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    for (const std::string& option : help) EXPECT_TRUE(Names(document.text, option)) << option;
    for (const std::string& option : LongOptionsIn(document.text)) {
      EXPECT_TRUE(help.contains(option)) << option << " is not an option of korvisto-cli";
    }
    for (const char* command : kCommands) EXPECT_TRUE(Names(document.text, command)) << command;
  }
}

}  // namespace
}  // namespace korvisto::cli
