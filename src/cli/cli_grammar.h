// The grammar of korvisto-cli's command line, declared once with CLI11: every command, its
// options and its arguments, bound to the CliOptions they fill, with their help texts and the
// values that shell completion offers for them. The parser (cli_options.h), the help and the
// completion scripts all read this one declaration.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace korvisto::cli {

// "; did you mean 'NEAREST'?" for a word that is near one of `known`, else "".
std::string Suggestion(const std::string& word, const std::vector<std::string>& known);

class Grammar {
 public:
  // Declares the commands, binding their options to `options`, which must outlive the grammar.
  explicit Grammar(CliOptions& options);
  Grammar(const Grammar&) = delete;
  Grammar& operator=(const Grammar&) = delete;

  CLI::App& app() { return app_; }
  const CLI::App& app() const { return app_; }

  // The help of the command that was named (by `help COMMAND` or before -h), else the
  // program's. Throws UsageError for `help` with an unknown command.
  std::string HelpText() const;
  // The command that the parse selected, or nullptr.
  const CLI::App* Selected() const;
  // "unknown command WORD", with the nearest command word when one is near.
  std::string UnknownCommandText(const std::string& word) const;
  // The option names of `command`, as "--name" and "-n".
  static std::vector<std::string> OptionNames(const CLI::App& command);
  // Whether the option `name` takes a value in any command that has it.
  bool TakesValue(const std::string& name) const;
  // The program's options (name "") and each command's, with what completion offers for them.
  std::vector<CommandWords> Table() const;

 private:
  enum class Kind { kListing, kRun };

  static std::string HelpOf(const CLI::App& app, const std::string& command);
  const CLI::App* FindCommand(const std::string& name) const;
  CommandWords WordsOf(const CLI::App& app, const std::string& name) const;
  // Records what completion offers for the value of `option` (an option or an argument).
  CLI::Option* Offer(CLI::Option* option, ValueWords value);

  CLI::App* Command(const char* name, const char* description, const char* group);
  void Config(CLI::App& app);
  CLI::Option& Argument(CLI::App* command, const char* name, const char* description);
  CLI::Option* Flag(CLI::App* command, const char* name, bool& value, const char* description);
  CLI::Option* Text(CLI::App* command, const char* name, const char* value_name,
                    std::optional<std::string>& value, const char* description);
  CLI::Option* Number(CLI::App* command, const char* name, const char* value_name,
                      std::optional<int32_t>& value, CLI::Validator check, const char* description);
  CLI::Option* Switch(CLI::App* command, const char* name, std::function<void()> set,
                      const char* description);
  CLI::Option* AsOf(CLI::App* command, const char* description);
  void SetUpCommands();
  void SetCommand();
  void VersionCommands();
  void OtherCommands();
  void Hash(CLI::App* command);
  void ChangesNothing(CLI::App* command);
  void Common(CLI::App* command, Kind kind, CLI::Option* dry_run, const char* null_help);
  void Restoring(CLI::App* command);
  void RunCommands();

  CliOptions& o_;
  CLI::App app_;
  CLI::App* help_ = nullptr;
  std::map<const CLI::Option*, ValueWords> values_;
};

}  // namespace korvisto::cli
