// The shell completion scripts of korvisto-cli, made from the parser's own table of commands and
// options (CommandTable), so that completion never names an option the parser does not take.
#pragma once

#include <string>
#include <string_view>

namespace korvisto::cli {

// The completion script for `shell` ("bash", "zsh" or "fish"; "" for any other): the command
// words where no command is given yet, then the options of the given command where a word starts
// with "-", and paths everywhere else.
std::string CompletionScript(std::string_view shell);

}  // namespace korvisto::cli
