// The shell completion scripts of korvisto-cli, made from the parser's own table of commands and
// options (CommandTable), so that completion never names an option the parser does not take.
#pragma once

#include <string>
#include <string_view>

namespace korvisto::cli {

// The completion script for `shell` ("bash", "zsh" or "fish"; "" for any other): the command
// words where no command is given yet, the options of the given command where a word starts
// with "-", and after an option that takes a value or in an argument's place what that value
// may be (ValueWords): its fixed words, folders, files and folders, or nothing for a number or
// a text. zsh and fish show each word's meaning beside it, from the help's text.
std::string CompletionScript(std::string_view shell);

}  // namespace korvisto::cli
