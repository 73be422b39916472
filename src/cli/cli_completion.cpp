#include "cli/cli_completion.h"

#include <algorithm>
#include <vector>

#include "cli/cli_options.h"

namespace korvisto::cli {
namespace {

// What the shell offers at one place of a command line, found by a key that the scripts make
// from the words typed so far:
//   commands                  the command words
//   options:COMMAND           the options of COMMAND ("" for the program's own)
//   value:OPTION              the value of OPTION, the same in every command that has it
//   argument:COMMAND:N        the N-th argument of COMMAND
//   argument:COMMAND:N:WORD   the N-th argument after WORD as the one before it
struct Offer {
  std::string key;
  ValueKind kind;
  std::vector<std::pair<std::string, std::string>> words;  // each with what it means
};

// The first clause of a help text, short enough to stand beside a word in a menu.
std::string Brief(const std::string& text) {
  std::string brief = text.substr(0, text.find_first_of(";\n"));
  constexpr size_t kLongest = 60;
  if (brief.size() > kLongest) brief = brief.substr(0, brief.rfind(' ', kLongest)) + "...";
  while (!brief.empty() && (brief.back() == ' ' || brief.back() == ',')) brief.pop_back();
  return brief;
}

void AddValue(std::vector<Offer>& offers, const std::string& key, const ValueWords& value) {
  Offer offer{key, value.kind, {}};
  for (const ValueWord& word : value.words) {
    offer.words.emplace_back(word.word, Brief(word.description));
    if (word.next.kind != ValueKind::kNone) {
      // The argument after this one, told by this one's word: "set priority" takes low|normal.
      const size_t colon = key.rfind(':');
      const std::string next = key.substr(0, colon + 1) +
                               std::to_string(std::stoi(key.substr(colon + 1)) + 1) + ":" +
                               word.word;
      AddValue(offers, next, word.next);
    }
  }
  offers.push_back(std::move(offer));
}

// Every place of a command line and what the shell offers there.
std::vector<Offer> Offers(const std::vector<CommandWords>& table) {
  std::vector<Offer> offers;
  Offer commands{"commands", ValueKind::kWords, {}};
  std::vector<std::string> valued;  // the options seen with a value, once each
  for (const CommandWords& command : table) {
    if (!command.name.empty())
      commands.words.emplace_back(command.name, Brief(command.description));
    Offer options{"options:" + command.name, ValueKind::kWords, {}};
    for (const OptionWords& option : command.options) {
      for (const std::string& name : option.names) {
        options.words.emplace_back(name, Brief(option.description));
        if (option.value.kind == ValueKind::kNone || std::ranges::count(valued, name) > 0) continue;
        valued.push_back(name);
        AddValue(offers, "value:" + name, option.value);
      }
    }
    offers.push_back(std::move(options));
    for (size_t i = 0; i < command.arguments.size(); ++i) {
      AddValue(offers, "argument:" + command.name + ":" + std::to_string(i + 1),
               command.arguments[i]);
    }
  }
  offers.push_back(std::move(commands));
  return offers;
}

// `text` in single quotes, as bash, zsh and fish read it.
std::string Quoted(const std::string& text, bool fish) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += fish ? "\\'" : "'\\''";
    } else if (c == '\\' && fish) {
      quoted += "\\\\";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The marks that stand for what the shell finds by itself: paths, or nothing at all.
std::string Mark(ValueKind kind) {
  switch (kind) {
    case ValueKind::kFile:
      return ":file";
    case ValueKind::kFolder:
      return ":folder";
    default:
      return ":free";
  }
}

enum class Shell { kBash, kZsh, kFish };

// What the offer prints, one a line: the words (with zsh "word:meaning", with fish
// "word<tab>meaning"), or the mark of what the shell finds by itself.
std::string Printed(const Offer& offer, Shell shell) {
  const bool fish = shell == Shell::kFish;
  if (offer.kind != ValueKind::kWords) return "echo " + Mark(offer.kind);
  std::string line = "printf '%s\\n'";
  for (const auto& [word, meaning] : offer.words) {
    std::string entry = word;
    if (shell == Shell::kZsh) entry = word + ":" + meaning;
    if (fish) entry = word + "\t" + meaning;
    line += " " + Quoted(entry, fish);
  }
  return line;
}

// The function that prints the offer of the key $1 and fails for an unknown key.
std::string OfferFunction(const std::vector<Offer>& offers, const std::string& name, Shell shell) {
  if (shell == Shell::kFish) {
    std::string text = "function " + name + "\n    switch $argv[1]\n";
    for (const Offer& offer : offers) {
      text += "        case " + Quoted(offer.key, true) + "\n            " + Printed(offer, shell) +
              "\n";
    }
    return text + "        case '*'\n            return 1\n    end\nend\n";
  }
  std::string text = name + "() {\n  case $1 in\n";
  for (const Offer& offer : offers) {
    text += "    " + Quoted(offer.key, false) + ") " + Printed(offer, shell) + " ;;\n";
  }
  return text + "    *) return 1 ;;\n  esac\n}\n";
}

// The options that take a value, as the pattern of a case: "-c|--config|--to|...".
std::string ValuedOptions(const std::vector<CommandWords>& table, const std::string& separator) {
  std::vector<std::string> names;
  for (const CommandWords& command : table) {
    for (const OptionWords& option : command.options) {
      if (option.value.kind == ValueKind::kNone) continue;
      for (const std::string& name : option.names) {
        if (std::ranges::count(names, name) == 0) names.push_back(name);
      }
    }
  }
  std::string pattern;
  for (const std::string& name : names) pattern += (pattern.empty() ? "" : separator) + name;
  return pattern;
}

std::string Bash(const std::vector<CommandWords>& table) {
  return "# bash completion for korvisto-cli (made by 'korvisto-cli completion bash')\n" +
         OfferFunction(Offers(table), "_korvisto_cli_offer", Shell::kBash) +
         R"(_korvisto_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} command='' expect='' last='' word key offer i
  local -i position=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $expect ]]; then expect=''; continue; fi
    case $word in
      )" +
         ValuedOptions(table, "|") +
         R"() expect=$word ;;
      -*) ;;
      *) if [[ -z $command ]]; then command=$word; else position+=1; last=$word; fi ;;
    esac
  done
  if [[ -n $expect ]]; then key=value:$expect
  elif [[ $cur == -* ]]; then key=options:$command
  elif [[ -z $command ]]; then key=commands
  else key=argument:$command:$((position + 1)); fi
  offer=$(_korvisto_cli_offer "$key:$last" || _korvisto_cli_offer "$key")
  COMPREPLY=()
  case $offer in
    :file) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    :folder) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
    :free | '') ;;
    *) mapfile -t COMPREPLY < <(compgen -W "$offer" -- "$cur") ;;
  esac
}
complete -F _korvisto_cli korvisto-cli
)";
}

std::string Zsh(const std::vector<CommandWords>& table) {
  return "#compdef korvisto-cli\n"
         "# zsh completion for korvisto-cli (made by 'korvisto-cli completion zsh')\n" +
         OfferFunction(Offers(table), "_korvisto-cli_offer", Shell::kZsh) +
         R"(_korvisto-cli() {
  local cur=$words[CURRENT] command='' expect='' last='' word key i
  integer position=0
  for ((i = 2; i < CURRENT; i++)); do
    word=$words[i]
    if [[ -n $expect ]]; then expect=''; continue; fi
    case $word in
      )" +
         ValuedOptions(table, "|") +
         R"() expect=$word ;;
      -*) ;;
      *) if [[ -z $command ]]; then command=$word; else position+=1; last=$word; fi ;;
    esac
  done
  if [[ -n $expect ]]; then key=value:$expect
  elif [[ $cur == -* ]]; then key=options:$command
  elif [[ -z $command ]]; then key=commands
  else key=argument:$command:$((position + 1)); fi
  local -a offer
  offer=("${(@f)$(_korvisto-cli_offer "$key:$last" || _korvisto-cli_offer "$key")}")
  case $offer[1] in
    :file) _files ;;
    :folder) _files -/ ;;
    :free | '') return 1 ;;
    *) _describe -t values 'value' offer ;;
  esac
}
_korvisto-cli "$@"
)";
}

std::string Fish(const std::vector<CommandWords>& table) {
  return "# fish completion for korvisto-cli (made by 'korvisto-cli completion fish')\n" +
         OfferFunction(Offers(table), "__korvisto_cli_offer", Shell::kFish) +
         R"(function __korvisto_cli_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l command ''
    set -l expect ''
    set -l last ''
    set -l position 0
    for word in $tokens[2..-1]
        if test -n "$expect"
            set expect ''
            continue
        end
        switch $word
            case )" +
         ValuedOptions(table, " ") +
         R"(
                set expect $word
            case '-*'
            case '*'
                if test -z "$command"
                    set command $word
                else
                    set position (math $position + 1)
                    set last $word
                end
        end
    end
    set -l key argument:$command:(math $position + 1)
    if test -n "$expect"
        set key value:$expect
    else if string match -q -- '-*' $cur
        set key options:$command
    else if test -z "$command"
        set key commands
    end
    set -l offer (__korvisto_cli_offer $key:$last; or __korvisto_cli_offer $key)
    switch "$offer[1]"
        case :file
            __fish_complete_path $cur
        case :folder
            __fish_complete_directories $cur
        case :free ''
        case '*'
            printf '%s\n' $offer
    end
end
complete -c korvisto-cli -f -a '(__korvisto_cli_complete)'
)";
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
