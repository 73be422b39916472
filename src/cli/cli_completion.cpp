/*
 * Builds a shell's completion script as one string from the table that CommandTable returns.
 * CompletionScript hands the table to the builder for the named shell: bash and zsh share Cases
 * for the part that depends on the command, while fish gets one line for each option. The builders
 * rely on the table's first entry being the program itself, with an empty name, and on the
 * commands following from index 1.
 */
#include "cli/cli_completion.h"

#include <vector>

#include "cli/cli_options.h"

namespace korvisto::cli {
namespace {

// The option names of `command`, separated by blanks.
std::string OptionNames(const CommandWords& command) {
  std::string names;
  for (const OptionWords& option : command.options) {
    for (const std::string& name : option.names) names += (names.empty() ? "" : " ") + name;
  }
  return names;
}

// What may stand in place of a command word: the commands and the program's own options.
std::string FirstWords(const std::vector<CommandWords>& table) {
  // The first entry is read without a check, so the table must not be empty.
  std::string words = OptionNames(table.front());
  for (size_t i = 1; i < table.size(); ++i) words += " " + table[i].name;
  return words;
}

// The cases of a `case` over the command word, as bash and zsh write them, each setting the
// array `variable` to the words that may follow.
std::string Cases(const std::vector<CommandWords>& table, const std::string& variable) {
  // The '' case matches as long as no command word was found; the case for unknown words is added
  // by Bash and Zsh.
  std::string cases = "    '') " + variable + "=(" + FirstWords(table) + ") ;;\n";
  for (size_t i = 1; i < table.size(); ++i) {
    cases += "    " + table[i].name + ") " + variable + "=(" + OptionNames(table[i]) + ") ;;\n";
  }
  return cases;
}

// The script's loop stops before the word under the cursor, so that a half-typed command does not
// count as given, and skips the word after -c or --config, which is a file name. An empty
// COMPREPLY makes the shell offer paths.
std::string Bash(const std::vector<CommandWords>& table) {
  return R"(# bash completion for korvisto-cli (made by 'korvisto-cli completion bash')
_korvisto_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} command='' i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -c | --config) ((i++)) ;;
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  local -a words
  case $command in
)" + Cases(table, "words") +
         R"(    *) words=() ;;
  esac
  # Other words are paths: the default completion of the shell (complete -o default).
  COMPREPLY=()
  if [[ -z $command || $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
  fi
}
complete -o default -F _korvisto_cli korvisto-cli
)";
}

// Zsh counts words from 1, the program's name, so the loop starts at 2 where bash starts at 1. The
// #compdef tag has to be the script's first line, and the -- keeps compadd from reading the
// candidates as its own options.
std::string Zsh(const std::vector<CommandWords>& table) {
  return R"(#compdef korvisto-cli
# zsh completion for korvisto-cli (made by 'korvisto-cli completion zsh')
_korvisto-cli() {
  local command='' i
  for ((i = 2; i < CURRENT; i++)); do
    case $words[i] in
      -c|--config) ((i++)) ;;
      -*) ;;
      *) command=$words[i]; break ;;
    esac
  done
  local -a candidates
  case $command in
)" + Cases(table, "candidates") +
         R"(    *) candidates=() ;;
  esac
  if [[ -z $command || $PREFIX == -* ]]; then
    compadd -- $candidates
  else
    _files
  fi
}
_korvisto-cli "$@"
)";
}

std::string Fish(const std::vector<CommandWords>& table) {
  std::string commands;
  for (size_t i = 1; i < table.size(); ++i) commands += (i == 1 ? "" : " ") + table[i].name;
  std::string script =
      "# fish completion for korvisto-cli (made by 'korvisto-cli completion fish')\n"
      "complete -c korvisto-cli -n __fish_use_subcommand -f -a '" +
      commands + "'\n";
  for (const CommandWords& command : table) {
    // The condition is quoted for a command because it is two words that fish must take as one
    // argument.
    const std::string condition = command.name.empty()
                                      ? "__fish_use_subcommand"
                                      : "'__fish_seen_subcommand_from " + command.name + "'";
    for (const OptionWords& option : command.options) {
      std::string line = "complete -c korvisto-cli -n " + condition;
      for (const std::string& name : option.names) {
        // Fish wants names without dashes: "--config" becomes "-l config" and "-c" becomes "-s c".
        line += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
      }
      // An option's value is a path, as the shell completes it by itself.
      if (option.takes_value) line += " -r -F";
      script += line + "\n";
    }
  }
  return script;
}

}  // namespace

std::string CompletionScript(std::string_view shell) {
  const std::vector<CommandWords> table = CommandTable();
  if (shell == "bash") return Bash(table);
  if (shell == "zsh") return Zsh(table);
  if (shell == "fish") return Fish(table);
  return {};
}

}  // namespace korvisto::cli
