/*
 * Turns argv into CliOptions or throws UsageError. The words are first reordered so that the
 * command word leads, then CLI11 parses them through Grammar, which fills the options object it
 * was built on. If words are left over, the first of them decides the error message. Help and
 * version requests leave the parser as exceptions and end up in options.text, which the caller has
 * to check before it runs a command.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <regex>
#include <string_view>

#include "cli/cli_grammar.h"

namespace korvisto::cli {

std::optional<RunPriority> PriorityNamed(std::string_view word) {
  if (word == "low") return RunPriority::kLow;
  if (word == "normal") return RunPriority::kNormal;
  return std::nullopt;
}

namespace {

// The parser's message in the program's own words where it has its own.
std::string InOwnWords(const std::string& message) {
  static const std::regex flag_value(R"(^(\S+) was given a disallowed flag override$)");
  static const std::regex missing_value(R"(^(\S+): 1 required (\S+) missing$)");
  std::smatch match;
  if (std::regex_match(message, match, flag_value)) {
    const std::string name = match[1].str();
    // A name that comes without dashes gets them here: "json" is reported as "--json takes no
    // value".
    return (name.starts_with('-') ? name : "--" + name) + " takes no value";
  }
  if (std::regex_match(message, match, missing_value)) {
    // "--pause: 1 required MS missing" becomes "--pause needs a value: MS".
    return match[1].str() + " needs a value: " + match[2].str();
  }
  return message;
}

// Words the parser could not place. `literal` are the words that followed "--", which are
// never options.
void RefuseExtras(const Grammar& grammar, const std::vector<std::string>& extras,
                  const std::vector<std::string>& literal) {
  const CLI::App* command = grammar.Selected();
  if (extras.empty()) {
    if (command == nullptr) throw UsageError("no command given");
    return;
  }
  const std::string& word = extras.front();
  // A lone "-" counts as a plain word, not as an option.
  const bool option = word.size() > 1 && word.front() == '-' &&
                      std::find(literal.begin(), literal.end(), word) == literal.end();
  const std::string name = word.substr(0, word.find('='));
  if (command == nullptr) {
    if (!option) throw UsageError(grammar.UnknownCommandText(word));
    throw UsageError("unknown option " + name +
                     Suggestion(name, Grammar::OptionNames(grammar.app())));
  }
  const std::string& help = command->get_name();
  if (!option) throw UsageError("unexpected word " + word, help);
  // An option that another command declares is known but misplaced, so it is told apart before a
  // similar spelling is suggested.
  for (const CLI::App* other : grammar.app().get_subcommands({})) {
    if (other->get_option_no_throw(name) != nullptr) {
      throw UsageError(command->get_name() + " does not take " + name, help);
    }
  }
  throw UsageError("unknown option " + name + Suggestion(name, Grammar::OptionNames(*command)),
                   help);
}

}  // namespace

std::vector<CommandWords> CommandTable() {
  CliOptions options;
  return Grammar(options).Table();
}

// The words of the command line with the options that stand before the command word moved
// after it, so that a command's options may stand on either side of its word. The command word
// is the first word that is neither an option nor an option's value; "--" ends the search.
std::vector<std::string> CommandWordFirst(const Grammar& grammar, int argc,
                                          const char* const* argv) {
  std::vector<std::string> words(argv, argv + argc);
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") break;
    if (word.size() > 1 && word.front() == '-') {
      // "--pause=5" and "-cFILE" carry their value themselves. After a bare "-c" the next word is
      // skipped, or the file name would be taken for the command word.
      const bool joined =
          word.find('=') != std::string::npos || (!word.starts_with("--") && word.size() > 2);
      if (!joined && grammar.TakesValue(word)) ++i;
      continue;
    }
    // Moves word i to position 1 and shifts those before it back by one, keeping their order: "-c
    // FILE COMMAND" becomes "COMMAND -c FILE". The number of words stays the same, so argc still
    // fits the reordered list.
    std::rotate(words.begin() + 1, words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    break;
  }
  return words;
}

CliOptions ParseCommandLine(int argc, const char* const* argv) {
  CliOptions options;
  Grammar grammar(options);
  const std::vector<std::string> ordered = CommandWordFirst(grammar, argc, argv);
  // These pointers lead into the strings of ordered, which must stay unchanged until the parse is
  // over.
  std::vector<const char*> ordered_argv;
  for (const std::string& word : ordered) ordered_argv.push_back(word.c_str());
  // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before its
  // own.
  try {
    grammar.app().parse(argc, ordered_argv.data());
  } catch (const CLI::CallForHelp&) {
    options.text = grammar.HelpText();
    return options;
  } catch (const CLI::CallForVersion& version) {
    options.text = std::string(version.what()) + "\n";
    return options;
  } catch (const CLI::ParseError& error) {
    const CLI::App* command = grammar.Selected();
    throw UsageError(InOwnWords(error.what()), command == nullptr ? "" : command->get_name());
  }
  // Taken from argv as it was typed. With "COMMAND -- -x" literal holds "-x", so a surplus "-x" is
  // reported as an unexpected word, not as an unknown option.
  const std::vector<std::string> words(argv + 1, argv + argc);
  const auto dashes = std::find(words.begin(), words.end(), "--");
  const std::vector<std::string> literal(dashes == words.end() ? dashes : dashes + 1, words.end());
  // Returns only if a command is selected and no words are left over, so Selected() is not null
  // below.
  RefuseExtras(grammar, grammar.app().remaining(), literal);
  options.command = grammar.Selected()->get_name();
  if (options.command == "help") {
    options.text = grammar.HelpText();
    options.command.clear();
  }
  return options;
}

}  // namespace korvisto::cli
