#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <regex>
#include <string_view>

#include "cli/cli_help.h"
#include "cli/cli_help_formatter.h"
#include "cli/nearest_word.h"
#include "core/config/user_paths.h"

namespace korvisto::cli {
namespace {

// A whole number from `min` to `max`; `what` names it in the message.
CLI::Validator WholeNumber(int32_t min, int32_t max, const std::string& what) {
  return CLI::Validator(
      [=](const std::string& text) -> std::string {
        int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && value >= min &&
            value <= max) {
          return {};
        }
        return "needs " + what + ", not '" + text + "'";
      },
      "");
}

// "; did you mean 'NEAREST'?" for a word that is near one of `known`, else "".
std::string Suggestion(const std::string& word, const std::vector<std::string>& known) {
  const std::optional<std::string> nearest = NearestWord(word, known);
  return nearest ? "; did you mean '" + *nearest + "'?" : std::string();
}

}  // namespace

std::optional<RunPriority> PriorityNamed(std::string_view word) {
  if (word == "low") return RunPriority::kLow;
  if (word == "normal") return RunPriority::kNormal;
  return std::nullopt;
}

namespace {

// The options and arguments of the commands, each declared once and bound to `options`.
class Grammar {
 public:
  explicit Grammar(CliOptions& options) : o_(options) {
    app_.formatter(std::make_shared<HelpFormatter>());
    app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app_.get_formatter()->label("Positionals", "Arguments");
    app_.set_help_flag("-h,--help", help::kHelp);
    app_.set_version_flag("-V,--version", std::string("korvisto-cli ") + KORVISTO_VERSION,
                          help::kVersion);
    app_.footer(help::kFooter);
    // One command a line; the words after it are its own.
    app_.require_subcommand(0, 1);
    app_.allow_extras();
    Config(app_);
    SetUpCommands();
    RunCommands();
    VersionCommands();
    help_ = Command("help", help::kHelpCommand, help::kOtherGroup);
    Argument(help_, "COMMAND", help::kHelpArgument).required(false);
    Argument(Command("completion", help::kCompletion, help::kOtherGroup), "SHELL",
             help::kCompletionShell)
        .check(CLI::Validator(
            [](const std::string& word) -> std::string {
              return word == "bash" || word == "zsh" || word == "fish"
                         ? ""
                         : "needs bash, zsh or fish, not '" + word + "'";
            },
            ""));
  }

  CLI::App& app() { return app_; }
  const CLI::App& app() const { return app_; }

  // The help of the command that was named (by `help COMMAND` or before -h), else the
  // program's. Throws UsageError for `help` with an unknown command.
  std::string HelpText() const {
    const CLI::App* command = Selected();
    if (command == help_) {
      if (o_.arguments.empty()) return HelpOf(app_, "");
      command = FindCommand(o_.arguments.front());
      if (command == nullptr) throw UsageError(UnknownCommandText(o_.arguments.front()));
    }
    return command == nullptr ? HelpOf(app_, "") : HelpOf(*command, command->get_name());
  }

  const CLI::App* Selected() const {
    const std::vector<const CLI::App*> selected = app_.get_subcommands({});
    for (const CLI::App* command : selected) {
      if (command->parsed()) return command;
    }
    return nullptr;
  }

  // "unknown command WORD", with the nearest command word when one is near.
  std::string UnknownCommandText(const std::string& word) const {
    std::vector<std::string> names;
    for (const CLI::App* command : app_.get_subcommands({})) names.push_back(command->get_name());
    return "unknown command " + word + Suggestion(word, names);
  }

  // The option names of `command`, as "--name" and "-n".
  static std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
  }

  // Whether the option `name` takes a value in any command that has it.
  bool TakesValue(const std::string& name) const {
    for (const CLI::App* command : app_.get_subcommands({})) {
      const CLI::Option* option = command->get_option_no_throw(name);
      if (option != nullptr && !option->get_positional()) {
        return option->get_items_expected_min() > 0;
      }
    }
    return false;
  }

  const CLI::App* FindCommand(const std::string& name) const {
    for (const CLI::App* command : app_.get_subcommands({})) {
      if (command->get_name() == name) return command;
    }
    return nullptr;
  }

 private:
  static std::string HelpOf(const CLI::App& app, const std::string& command) {
    const std::string name = command.empty() ? "korvisto-cli" : "korvisto-cli " + command;
    return app.get_formatter()->make_help(&app, name, CLI::AppFormatMode::Normal);
  }

  CLI::App* Command(const char* name, const char* description, const char* group) {
    CLI::App* command = app_.add_subcommand(name, description);
    command->group(group);
    command->fallthrough();
    command->allow_extras();
    command->footer(help::kCommandFooter);
    Config(*command);
    return command;
  }

  void Config(CLI::App& app) {
    app.add_option_function<std::string>(
           "-c,--config", [this](const std::string& file) { o_.config = file; },
           help::kConfig +
               InitUserPaths(kProgramName, FolderCreation::kLeaveMissing).ConfigFileName + ")")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }

  CLI::Option& Argument(CLI::App* command, const char* name, const char* description) {
    return *command
                ->add_option_function<std::string>(
                    name, [this](const std::string& word) { o_.arguments.push_back(word); },
                    description)
                ->required();
  }

  CLI::Option* Flag(CLI::App* command, const char* name, bool& value, const char* description) {
    return command
        ->add_flag_callback(
            name, [&value] { value = true; }, description)
        ->disable_flag_override();
  }

  CLI::Option* Text(CLI::App* command, const char* name, const char* value_name,
                    std::optional<std::string>& value, const char* description) {
    return command
        ->add_option_function<std::string>(
            name, [&value](const std::string& text) { value = text; }, description)
        ->type_name(value_name)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }

  CLI::Option* Number(CLI::App* command, const char* name, const char* value_name,
                      std::optional<int32_t>& value, CLI::Validator check,
                      const char* description) {
    return command
        ->add_option_function<int32_t>(
            name, [&value](const int32_t& number) { value = number; }, description)
        ->type_name(value_name)
        ->check(std::move(check))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }

  void SetUpCommands() {
    CLI::App* init = Command("init", help::kInit, help::kSetUpGroup);
    Text(init, "--target", "DIR", o_.target, help::kInitTarget);
    CLI::App* add = Command("add", help::kAdd, help::kSetUpGroup);
    Argument(add, "FOLDER", help::kAddFolder);
    CLI::Option* mask = Text(add, "--mask", "MASKS", o_.mask, help::kMask);
    Flag(add, "--exclude", o_.exclude, help::kExclude)->excludes(mask);
    Argument(Command("remove", help::kRemove, help::kSetUpGroup), "ROW|FOLDER", help::kRemoveRow);
    Argument(Command("target", help::kTarget, help::kSetUpGroup), "DIR", help::kTargetDir);
    CLI::App* show = Command("show", help::kShow, help::kSetUpGroup);
    Flag(show, "--json", o_.json, help::kJsonShow);
    ChangesNothing(show);
    CLI::App* check = Command("check", help::kCheck, help::kSetUpGroup);
    Flag(check, "--json", o_.json, help::kJsonCheck);
    ChangesNothing(check);
    CLI::App* set = Command("set", help::kSet, help::kSetUpGroup);
    Argument(set, "SETTING", help::kSetSetting);
    Argument(set, "VALUE", help::kSetValue);
    Number(set, "--days", "N", o_.days, WholeNumber(1, 36500, "a number of days from 1"),
           help::kDays);
  }

  void VersionCommands() {
    CLI::App* versions = Command("versions", help::kVersions, help::kRunGroup);
    Argument(versions, "PATH", help::kVersionsPath).required(false);
    CLI::Option* json = Flag(versions, "--json", o_.json, help::kJsonVersions);
    Flag(versions, "--null", o_.null, help::kNullVersions)->excludes(json);
    ChangesNothing(versions);
    CLI::App* restore_version = Command("restore-version", help::kRestoreVersion, help::kRunGroup);
    Argument(restore_version, "PATH", help::kRestoreVersionPath);
    Text(restore_version, "--at", "STAMP", o_.at, help::kAt)->required();
    Text(restore_version, "--to", "ROOT", o_.to, help::kTo);
    Flag(restore_version, "-n,--dry-run", o_.dry_run, help::kRestoreVersionDryRun);
  }

  // A flag that sets `set` the moment the parser meets it, so that of two opposite flags the
  // last one given wins.
  CLI::Option* Switch(CLI::App* command, const char* name, std::function<void()> set,
                      const char* description) {
    return command->add_flag_callback(name, std::move(set), description)
        ->disable_flag_override()
        ->trigger_on_parse();
  }

  void Hash(CLI::App* command) {
    Switch(
        command, "--hash", [this] { o_.hash = true; }, help::kHash);
    Switch(
        command, "--no-hash", [this] { o_.hash = false; }, help::kNoHash);
  }

  // -n for a command that never writes: it changes nothing, so asking for that is no mistake.
  void ChangesNothing(CLI::App* command) {
    Flag(command, "-n,--dry-run", o_.dry_run, help::kChangesNothing);
  }

  // What a command that scans takes after its own options: --yes for a run, --json, the
  // settings' overrides, the amount of output, and --null where it lists names (`null_help`;
  // with `dry_run`, only beside it), which a JSON answer holds otherwise.
  enum class Kind { kListing, kRun };
  void Common(CLI::App* command, Kind kind, CLI::Option* dry_run, const char* null_help) {
    if (kind == Kind::kRun) Flag(command, "--yes", o_.yes, help::kYes);
    CLI::Option* json =
        Flag(command, "--json", o_.json, kind == Kind::kRun ? help::kJson : help::kJsonList);
    Number(command, "--pause", "MS", o_.pause,
           WholeNumber(0, INT32_MAX, "a number of milliseconds"), help::kPause);
    if (kind == Kind::kRun) {
      command
          ->add_option_function<std::string>(
              "--priority", [this](const std::string& word) { o_.priority = PriorityNamed(word); },
              help::kPriority)
          ->type_name("low|normal")
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
          ->check(CLI::Validator(
              [](const std::string& word) -> std::string {
                return PriorityNamed(word) ? "" : "needs low or normal, not '" + word + "'";
              },
              ""));
    }
    Text(command, "--prefix", "TEXT", o_.prefix, help::kPrefix);
    Switch(
        command, "-q,--quiet", [this] { o_.verbosity = Verbosity::kQuiet; }, help::kQuiet);
    Switch(
        command, "-v,--verbose", [this] { o_.verbosity = Verbosity::kVerbose; }, help::kVerbose);
    if (null_help != nullptr) {
      CLI::Option* null = Flag(command, "--null", o_.null, null_help);
      null->excludes(json);
      if (dry_run != nullptr) null->needs(dry_run);
    }
  }

  void Restoring(CLI::App* command) {
    Number(command, "--mode", "N", o_.mode, WholeNumber(0, 4, "a restore mode from 0 to 4"),
           help::kMode);
    Text(command, "--to", "ROOT", o_.to, help::kTo);
    CLI::Option* dry_run = Flag(command, "-n,--dry-run", o_.dry_run, help::kRestoreDryRun);
    Hash(command);
    Common(command, Kind::kRun, dry_run, help::kNullRestore);
  }

  void RunCommands() {
    CLI::App* list = Command("list", help::kList, help::kRunGroup);
    ChangesNothing(list);
    Common(list, Kind::kListing, nullptr, help::kNullList);

    CLI::App* backup = Command("backup", help::kBackup, help::kRunGroup);
    CLI::Option* dry_run = Flag(backup, "-n,--dry-run", o_.dry_run, help::kBackupDryRun);
    Flag(backup, "--if-due", o_.if_due, help::kIfDue)->excludes(dry_run);
    Hash(backup);
    Common(backup, Kind::kRun, dry_run, help::kNullBackup);

    Restoring(Command("restore", help::kRestore, help::kRunGroup));
    CLI::App* restore_folder = Command("restore-folder", help::kRestoreFolder, help::kRunGroup);
    Argument(restore_folder, "FOLDER", help::kRestoreFolderArgument);
    Restoring(restore_folder);

    CLI::App* compare = Command("compare", help::kCompare, help::kRunGroup);
    ChangesNothing(compare);
    Hash(compare);
    Common(compare, Kind::kRun, nullptr, nullptr);

    CLI::App* clean = Command("clean", help::kClean, help::kRunGroup);
    Text(clean, "--root", "ROOT", o_.root, help::kRoot);
    dry_run = Flag(clean, "-n,--dry-run", o_.dry_run, help::kCleanDryRun);
    Number(clean, "--max-delete", "N", o_.max_delete,
           WholeNumber(0, INT32_MAX, "a number of files"), help::kMaxDelete);
    Common(clean, Kind::kRun, dry_run, help::kNullClean);
  }

  CliOptions& o_;
  CLI::App app_{help::kProgram, "korvisto-cli"};
  CLI::App* help_ = nullptr;
};

// The parser's message in the program's own words where it has its own.
std::string InOwnWords(const std::string& message) {
  static const std::regex flag_value(R"(^(\S+) was given a disallowed flag override$)");
  static const std::regex missing_value(R"(^(\S+): 1 required (\S+) missing$)");
  std::smatch match;
  if (std::regex_match(message, match, flag_value)) {
    const std::string name = match[1].str();
    return (name.starts_with('-') ? name : "--" + name) + " takes no value";
  }
  if (std::regex_match(message, match, missing_value)) {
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
  for (const CLI::App* other : grammar.app().get_subcommands({})) {
    if (other->get_option_no_throw(name) != nullptr) {
      throw UsageError(command->get_name() + " does not take " + name, help);
    }
  }
  throw UsageError("unknown option " + name + Suggestion(name, Grammar::OptionNames(*command)),
                   help);
}

}  // namespace

namespace {

CommandWords WordsOf(const CLI::App& app, const std::string& name) {
  CommandWords words{name, {}};
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) continue;
    OptionWords option_words{{}, option->get_items_expected_min() > 0};
    for (const std::string& short_name : option->get_snames()) {
      option_words.names.push_back("-" + short_name);
    }
    for (const std::string& long_name : option->get_lnames()) {
      option_words.names.push_back("--" + long_name);
    }
    words.options.push_back(std::move(option_words));
  }
  return words;
}

}  // namespace

std::vector<CommandWords> CommandTable() {
  CliOptions options;
  Grammar grammar(options);
  std::vector<CommandWords> table{WordsOf(grammar.app(), "")};
  for (const CLI::App* command : grammar.app().get_subcommands({})) {
    table.push_back(WordsOf(*command, command->get_name()));
  }
  return table;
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
      const bool joined =
          word.find('=') != std::string::npos || (!word.starts_with("--") && word.size() > 2);
      if (!joined && grammar.TakesValue(word)) ++i;
      continue;
    }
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
  std::vector<const char*> ordered_argv;
  for (const std::string& word : ordered) ordered_argv.push_back(word.c_str());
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
  const std::vector<std::string> words(argv + 1, argv + argc);
  const auto dashes = std::find(words.begin(), words.end(), "--");
  const std::vector<std::string> literal(dashes == words.end() ? dashes : dashes + 1, words.end());
  RefuseExtras(grammar, grammar.app().remaining(), literal);
  options.command = grammar.Selected()->get_name();
  if (options.command == "help") {
    options.text = grammar.HelpText();
    options.command.clear();
  }
  return options;
}

}  // namespace korvisto::cli
