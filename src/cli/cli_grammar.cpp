/*
 * Declares the whole command line of korvisto-cli as one CLI11 tree and answers questions about
 * it: help texts, the selected command, near words, the table for completion. The constructor does
 * all the declaring; small helpers give the options one style, and larger ones hold the options
 * that several commands share. During a parse the callbacks stored with the options write into the
 * CliOptions behind o_, which the commands can share because one command is taken per line. Offer
 * records completion values in values_, from which Table reads them later.
 */
#include "cli/cli_grammar.h"

#include <charconv>
#include <memory>

#include "cli/cli_help.h"
#include "cli/cli_help_formatter.h"
#include "cli/nearest_word.h"
#include "core/base/date_time.h"
#include "core/config/user_paths.h"

namespace korvisto::cli {
namespace {

// A whole number from `min` to `max`; `what` names it in the message.
CLI::Validator WholeNumber(int32_t min, int32_t max, const std::string& what) {
  // CLI11 takes an empty string as "accepted" and any other text as the error. The lambda copies
  // what it captures, since it outlives the caller's `what`.
  return CLI::Validator(
      [=](const std::string& text) -> std::string {
        int32_t value = 0;
        // from_chars refuses a leading blank or plus sign and reports a number too large for
        // int32_t as an error. It stops at the first foreign character, so the end is checked as
        // well: "12x" reads as 12 but leaves `end` before the x.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && value >= min &&
            value <= max) {
          return {};
        }
        return "needs " + what + ", not '" + text + "'";
      },
      "");
}

// A moment as ParseMoment reads it.
CLI::Validator Moment() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return ParseMoment(text)
                   ? ""
                   : "needs a moment, YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DD, not '" + text + "'";
      },
      "");
}

// Kinds of value without a word list. WordsOf also gives kFree to an option that takes a value but
// has no entry in values_.
const ValueWords kFree{ValueKind::kFree, {}};
const ValueWords kFile{ValueKind::kFile, {}};
const ValueWords kFolder{ValueKind::kFolder, {}};

ValueWords Words(std::vector<ValueWord> words) { return {ValueKind::kWords, std::move(words)}; }

// Shared by --priority and `set priority`. The empty third field of a word means that it brings no
// values for a following argument.
ValueWords PriorityWords() {
  return Words({{"low", help::kPriorityLow, {}}, {"normal", help::kPriorityNormal, {}}});
}

// The help of --mode: its introduction, then each mode on a line of its own.
std::string ModeHelp() {
  std::string text = help::kModeIntro;
  for (size_t mode = 0; mode < std::size(help::kModes); ++mode) {
    // The number of a mode is its index in kModes, so the first line added is "  0 left alone:
    // only missing files are restored".
    text += "\n  " + std::to_string(mode) + " " + help::kModes[mode];
  }
  return text;
}

ValueWords ModeWords() {
  std::vector<ValueWord> words;
  for (size_t mode = 0; mode < std::size(help::kModes); ++mode) {
    words.push_back({std::to_string(mode), help::kModes[mode], {}});
  }
  return Words(std::move(words));
}

}  // namespace

std::string Suggestion(const std::string& word, const std::vector<std::string>& known) {
  const std::optional<std::string> nearest = NearestWord(word, known);
  return nearest ? "; did you mean '" + *nearest + "'?" : std::string();
}

// The order matters: a CLI11 subcommand copies formatter, help flag and footer from its parent
// when it is added, so these are set first. OtherCommands comes last, as it walks the commands
// declared before it to list them for `help`.
Grammar::Grammar(CliOptions& options) : o_(options), app_(help::kProgram, "korvisto-cli") {
  app_.formatter(std::make_shared<HelpFormatter>());
  app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app_.get_formatter()->label("Positionals", "Arguments");
  app_.set_help_flag("-h,--help", help::kHelp);
  app_.set_version_flag("-V,--version", std::string("korvisto-cli ") + KORVISTO_VERSION,
                        help::kVersion);
  app_.footer(help::kFooter);
  // One command a line; the words after it are its own.
  app_.require_subcommand(0, 1);
  // Words that CLI11 cannot place are kept instead of ending the parse with its own error.
  app_.allow_extras();
  Config(app_);
  SetUpCommands();
  RunCommands();
  VersionCommands();
  OtherCommands();
}

// Needs a finished parse: `help backup` selects help_ and leaves "backup" in o_.arguments, where
// it is looked up, while `backup -h` selects backup itself. `help` alone and a line without a
// command both give the program's help.
std::string Grammar::HelpText() const {
  const CLI::App* command = Selected();
  if (command == help_) {
    if (o_.arguments.empty()) return HelpOf(app_, "");
    command = FindCommand(o_.arguments.front());
    if (command == nullptr) throw UsageError(UnknownCommandText(o_.arguments.front()));
  }
  return command == nullptr ? HelpOf(app_, "") : HelpOf(*command, command->get_name());
}

// The empty filter makes CLI11 return the declared commands, parsed or not; parsed() then picks
// the one that was met. Before a parse the result is nullptr.
const CLI::App* Grammar::Selected() const {
  const std::vector<const CLI::App*> selected = app_.get_subcommands({});
  for (const CLI::App* command : selected) {
    if (command->parsed()) return command;
  }
  return nullptr;
}

std::string Grammar::UnknownCommandText(const std::string& word) const {
  std::vector<std::string> names;
  for (const CLI::App* command : app_.get_subcommands({})) names.push_back(command->get_name());
  return "unknown command " + word + Suggestion(word, names);
}

// Arguments such as FOLDER have neither long nor short names in CLI11, so they add nothing here.
// The dashes are put back because TakesValue looks names up with them.
std::vector<std::string> Grammar::OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The first command that has the option decides, so a name must take a value in all commands or in
// none. Without dashes, `name` could match an argument, which the positional test skips. --config
// is found too, as each command declares it.
bool Grammar::TakesValue(const std::string& name) const {
  for (const CLI::App* command : app_.get_subcommands({})) {
    const CLI::Option* option = command->get_option_no_throw(name);
    if (option != nullptr && !option->get_positional()) {
      return option->get_items_expected_min() > 0;
    }
  }
  return false;
}

std::vector<CommandWords> Grammar::Table() const {
  std::vector<CommandWords> table{WordsOf(app_, "")};
  for (const CLI::App* command : app_.get_subcommands({})) {
    table.push_back(WordsOf(*command, command->get_name()));
  }
  return table;
}

std::string Grammar::HelpOf(const CLI::App& app, const std::string& command) {
  const std::string name = command.empty() ? "korvisto-cli" : "korvisto-cli " + command;
  return app.get_formatter()->make_help(&app, name, CLI::AppFormatMode::Normal);
}

const CLI::App* Grammar::FindCommand(const std::string& name) const {
  for (const CLI::App* command : app_.get_subcommands({})) {
    if (command->get_name() == name) return command;
  }
  return nullptr;
}

CommandWords Grammar::WordsOf(const CLI::App& app, const std::string& name) const {
  CommandWords words{name, app.get_description(), {}, {}};
  for (const CLI::Option* option : app.get_options()) {
    // Three cases: a value recorded by Offer, such as the folder of --target; a value without a
    // record, such as that of --mask, which becomes kFree; and a flag such as --json, which gets
    // an empty ValueWords.
    const auto offered = values_.find(option);
    const bool takes_value = option->get_items_expected_min() > 0;
    const ValueWords value = offered != values_.end() ? offered->second
                             : takes_value            ? kFree
                                                      : ValueWords{};
    if (option->get_positional()) {
      words.arguments.push_back(value);
      continue;
    }
    OptionWords option_words{{}, option->get_description(), value};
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

// CLI11 keeps an option at its address while more are added, so the pointer can serve as key.
// Returning it lets a declaration be wrapped in this call.
CLI::Option* Grammar::Offer(CLI::Option* option, ValueWords value) {
  values_[option] = std::move(value);
  return option;
}

// fallthrough hands an option that the command does not know to the program, so -V is also
// understood after a command word.
CLI::App* Grammar::Command(const char* name, const char* description, const char* group) {
  CLI::App* command = app_.add_subcommand(name, description);
  command->group(group);
  command->fallthrough();
  command->allow_extras();
  command->footer(help::kCommandFooter);
  Config(*command);
  return command;
}

// Declared for the program and again for each command, so that each row of Table has it. The
// default path is looked up just for the help text, and kLeaveMissing keeps that from creating the
// per-user folder.
void Grammar::Config(CLI::App& app) {
  Offer(app.add_option_function<std::string>(
               "-c,--config", [this](const std::string& file) { o_.config = file; },
               help::kConfig +
                   InitUserPaths(kProgramName, FolderCreation::kLeaveMissing).ConfigFileName + ")")
            ->type_name("FILE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast),
        kFile);
}

// Words are appended in the order the arguments were declared: `set pause 50` leaves "pause" and
// "50" in o_.arguments. An argument is required unless the caller relaxes it with required(false).
CLI::Option& Grammar::Argument(CLI::App* command, const char* name, const char* description) {
  return *command
              ->add_option_function<std::string>(
                  name, [this](const std::string& word) { o_.arguments.push_back(word); },
                  description)
              ->required();
}

// `value` is captured by reference and must outlive the app. The callback can only set it to true,
// so disable_flag_override has CLI11 refuse --json=false rather than take it without effect.
CLI::Option* Grammar::Flag(CLI::App* command, const char* name, bool& value,
                           const char* description) {
  return command
      ->add_flag_callback(
          name, [&value] { value = true; }, description)
      ->disable_flag_override();
}

// The optional stays empty unless the option is given, which keeps "not given" apart from an empty
// text. TakeLast lets a repeated option replace the earlier one instead of being an error.
CLI::Option* Grammar::Text(CLI::App* command, const char* name, const char* value_name,
                           std::optional<std::string>& value, const char* description) {
  return command
      ->add_option_function<std::string>(
          name, [&value](const std::string& text) { value = text; }, description)
      ->type_name(value_name)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// CLI11 runs `check` on the word as typed, before converting it, so the callback gets only numbers
// in the caller's range.
CLI::Option* Grammar::Number(CLI::App* command, const char* name, const char* value_name,
                             std::optional<int32_t>& value, CLI::Validator check,
                             const char* description) {
  return command
      ->add_option_function<int32_t>(
          name, [&value](const int32_t& number) { value = number; }, description)
      ->type_name(value_name)
      ->check(std::move(check))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void Grammar::SetUpCommands() {
  CLI::App* init = Command("init", help::kInit, help::kSetUpGroup);
  Offer(Text(init, "--target", "DIR", o_.target, help::kInitTarget), kFolder);
  CLI::App* add = Command("add", help::kAdd, help::kSetUpGroup);
  Offer(&Argument(add, "FOLDER", help::kAddFolder), kFolder);
  CLI::Option* mask = Text(add, "--mask", "MASKS", o_.mask, help::kMask);
  // CLI11 applies excludes both ways, so --mask and --exclude are refused together in either
  // order.
  Flag(add, "--exclude", o_.exclude, help::kExclude)->excludes(mask);
  Offer(&Argument(Command("remove", help::kRemove, help::kSetUpGroup), "ROW|FOLDER",
                  help::kRemoveRow),
        kFolder);
  Offer(&Argument(Command("target", help::kTarget, help::kSetUpGroup), "DIR", help::kTargetDir),
        kFolder);
  CLI::App* show = Command("show", help::kShow, help::kSetUpGroup);
  Flag(show, "--json", o_.json, help::kJsonShow);
  ChangesNothing(show);
  CLI::App* check = Command("check", help::kCheck, help::kSetUpGroup);
  Flag(check, "--json", o_.json, help::kJsonCheck);
  ChangesNothing(check);
  SetCommand();
}

void Grammar::SetCommand() {
  CLI::App* set = Command("set", help::kSet, help::kSetUpGroup);
  // The third field of a word is what completion offers for the next argument: a folder after `set
  // versions`, low or normal after `set priority`. VALUE has no record of its own, since what fits
  // depends on SETTING.
  Offer(&Argument(set, "SETTING", help::kSetSetting),
        Words({{"versions", help::kSetVersions, kFolder},
               {"pause", help::kSetPause, Words({{"0", help::kFullSpeed, {}}})},
               {"priority", help::kSetPriority, PriorityWords()},
               {"threads", help::kSetThreads, Words({{"0", help::kAutomatic, {}}})}}));
  Argument(set, "VALUE", help::kSetValue);
  Number(set, "--days", "N", o_.days, WholeNumber(1, 36500, "a number of days from 1"),
         help::kDays);
}

// --as-of MOMENT of `command`, with its help.
CLI::Option* Grammar::AsOf(CLI::App* command, const char* description) {
  // Moment() has refused unreadable text before the callback runs, so reading the text again there
  // yields a moment.
  return command
      ->add_option_function<std::string>(
          "--as-of", [this](const std::string& text) { o_.as_of = ParseMoment(text); }, description)
      ->type_name("MOMENT")
      ->check(Moment())
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

void Grammar::VersionCommands() {
  CLI::App* versions = Command("versions", help::kVersions, help::kRunGroup);
  // Without PATH the command lists run folders, so the argument is optional; `needs` then makes
  // --as-of without a PATH an error.
  CLI::Option* path = Offer(Argument(versions, "PATH", help::kVersionsPath).required(false), kFile);
  AsOf(versions, help::kAsOfVersions)->needs(path);
  CLI::Option* json = Flag(versions, "--json", o_.json, help::kJsonVersions);
  Flag(versions, "--null", o_.null, help::kNullVersions)->excludes(json);
  ChangesNothing(versions);
  CLI::App* restore_version = Command("restore-version", help::kRestoreVersion, help::kRunGroup);
  Offer(&Argument(restore_version, "PATH", help::kRestoreVersionPath), kFile);
  Text(restore_version, "--at", "STAMP", o_.at, help::kAt)->required();
  Offer(Text(restore_version, "--to", "ROOT", o_.to, help::kTo), kFolder);
  Flag(restore_version, "-n,--dry-run", o_.dry_run, help::kRestoreVersionDryRun);
}

void Grammar::OtherCommands() {
  // Collected before `help` and `completion` are declared, which are added by hand below;
  // declaring either one earlier would list it twice.
  std::vector<ValueWord> commands;
  for (const CLI::App* command : app_.get_subcommands({})) {
    commands.push_back({command->get_name(), command->get_description(), {}});
  }
  help_ = Command("help", help::kHelpCommand, help::kOtherGroup);
  commands.push_back({"help", help::kHelpCommand, {}});
  CLI::App* completion = Command("completion", help::kCompletion, help::kOtherGroup);
  commands.push_back({"completion", help::kCompletion, {}});
  Offer(Argument(help_, "COMMAND", help::kHelpArgument).required(false), Words(commands));
  std::vector<ValueWord> shells;
  // The shells are named here for completion and again in the check below; a new one must go into
  // both, into the message and into kCompletionShell.
  for (const char* shell : {"bash", "zsh", "fish"}) {
    shells.push_back({shell, help::kCompletionFor + std::string(shell), {}});
  }
  Offer(Argument(completion, "SHELL", help::kCompletionShell)
            .check(CLI::Validator(
                [](const std::string& word) -> std::string {
                  return word == "bash" || word == "zsh" || word == "fish"
                             ? ""
                             : "needs bash, zsh or fish, not '" + word + "'";
                },
                "")),
        Words(shells));
}

// A flag that sets `set` the moment the parser meets it, so that of two opposite flags the last
// one given wins.
CLI::Option* Grammar::Switch(CLI::App* command, const char* name, std::function<void()> set,
                             const char* description) {
  return command->add_flag_callback(name, std::move(set), description)
      ->disable_flag_override()
      ->trigger_on_parse();
}

// Both switches act when met, so `--hash --no-hash` leaves false and the reverse order true. Plain
// flags would run their callbacks after the parse in order of declaration, and --no-hash would win
// both times.
void Grammar::Hash(CLI::App* command) {
  Switch(
      command, "--hash", [this] { o_.hash = true; }, help::kHash);
  Switch(
      command, "--no-hash", [this] { o_.hash = false; }, help::kNoHash);
}

// -n for a command that never writes: it changes nothing, so asking for that is no mistake.
void Grammar::ChangesNothing(CLI::App* command) {
  Flag(command, "-n,--dry-run", o_.dry_run, help::kChangesNothing);
}

// What a command that scans takes after its own options: --yes for a run, --json, the settings'
// overrides, the amount of output, and --null where it lists names (`null_help`; with `dry_run`,
// only beside it), which a JSON answer holds otherwise.
void Grammar::Common(CLI::App* command, Kind kind, CLI::Option* dry_run, const char* null_help) {
  if (kind == Kind::kRun) Flag(command, "--yes", o_.yes, help::kYes);
  CLI::Option* json =
      Flag(command, "--json", o_.json, kind == Kind::kRun ? help::kJson : help::kJsonList);
  Number(command, "--pause", "MS", o_.pause, WholeNumber(0, INT32_MAX, "a number of milliseconds"),
         help::kPause);
  if (kind == Kind::kRun) {
    Offer(command
              ->add_option_function<std::string>(
                  "--priority",
                  [this](const std::string& word) { o_.priority = PriorityNamed(word); },
                  help::kPriority)
              ->type_name("low|normal")
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
              ->check(CLI::Validator(
                  [](const std::string& word) -> std::string {
                    return PriorityNamed(word) ? "" : "needs low or normal, not '" + word + "'";
                  },
                  "")),
          PriorityWords());
  }
  Text(command, "--prefix", "TEXT", o_.prefix, help::kPrefix);
  // Quiet and verbose write the same member, so the later one on the line counts; with neither,
  // o_.verbosity keeps its initial value.
  Switch(
      command, "-q,--quiet", [this] { o_.verbosity = Verbosity::kQuiet; }, help::kQuiet);
  Switch(
      command, "-v,--verbose", [this] { o_.verbosity = Verbosity::kVerbose; }, help::kVerbose);
  // `compare` passes no text and gets no --null. `list` passes no dry-run flag, since it prints
  // names anyway; for backup, restore and clean, --null without -n is an error.
  if (null_help != nullptr) {
    CLI::Option* null = Flag(command, "--null", o_.null, null_help);
    null->excludes(json);
    if (dry_run != nullptr) null->needs(dry_run);
  }
}

void Grammar::Restoring(CLI::App* command) {
  // The range must match the five entries of kModes. The pointer from c_str() is valid until the
  // end of this statement, long enough for CLI11 to copy the text.
  Offer(Number(command, "--mode", "N", o_.mode, WholeNumber(0, 4, "a restore mode from 0 to 4"),
               ModeHelp().c_str()),
        ModeWords());
  Offer(Text(command, "--to", "ROOT", o_.to, help::kTo), kFolder);
  AsOf(command, help::kAsOf);
  CLI::Option* dry_run = Flag(command, "-n,--dry-run", o_.dry_run, help::kRestoreDryRun);
  Hash(command);
  Common(command, Kind::kRun, dry_run, help::kNullRestore);
}

void Grammar::RunCommands() {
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
  Offer(&Argument(restore_folder, "FOLDER", help::kRestoreFolderArgument), kFolder);
  Restoring(restore_folder);

  CLI::App* compare = Command("compare", help::kCompare, help::kRunGroup);
  ChangesNothing(compare);
  Hash(compare);
  // The exclusion is looked up by name in this command, so Hash must come first; otherwise CLI11
  // throws while the grammar is built.
  Flag(compare, "--verify", o_.verify, help::kVerify)->excludes("--no-hash");
  Common(compare, Kind::kRun, nullptr, nullptr);

  CLI::App* clean = Command("clean", help::kClean, help::kRunGroup);
  Offer(Text(clean, "--root", "ROOT", o_.root, help::kRoot), kFolder);
  // From here the variable holds clean's own flag, so that Common ties --null to it and not to
  // backup's.
  dry_run = Flag(clean, "-n,--dry-run", o_.dry_run, help::kCleanDryRun);
  Number(clean, "--max-delete", "N", o_.max_delete, WholeNumber(0, INT32_MAX, "a number of files"),
         help::kMaxDelete);
  Common(clean, Kind::kRun, dry_run, help::kNullClean);
}

}  // namespace korvisto::cli
