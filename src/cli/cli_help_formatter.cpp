/*
 * Breaks the descriptions in CLI11's help texts into lines. CLI11 calls the overrides while it
 * builds a help text, and the three that give a description pass it through Wrap, which counts
 * characters instead of bytes. The program's or a command's own description gets 79 columns; text
 * beside a name gets 55, since the names take 24.
 */
#include "cli/cli_help_formatter.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace korvisto::cli {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start a UTF-8 character, so a two-byte "é" is one column.
size_t Columns(std::string_view text) {
  return static_cast<size_t>(
      std::ranges::count_if(text, [](char c) { return !IsContinuation(c); }));
}

// `text` wrapped into lines of at most `width` columns at its blanks. A line break in `text`
// starts a new line; a line that begins with blanks keeps them, and its continuation lines are
// indented two more.
std::string Wrap(std::string_view text, size_t width) {
  std::string wrapped;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    const size_t indent = std::min(paragraph.find_first_not_of(' '), paragraph.size());
    std::string line(indent, ' ');
    size_t word_start = indent;
    while (word_start < paragraph.size()) {
      const size_t word_end = std::min(paragraph.find(' ', word_start), paragraph.size());
      const std::string_view word = paragraph.substr(word_start, word_end - word_start);
      // A line that holds only its indent takes the next word whatever its length, so a word
      // longer than `width` stands whole on its own line.
      const bool first = line.find_first_not_of(' ') == std::string::npos;
      if (!first && Columns(line) + 1 + Columns(word) > width) {
        wrapped += line + "\n";
        // An indent of 2 gives continuation lines of 4; without an indent they start at the
        // margin.
        line = std::string(indent == 0 ? 0 : indent + 2, ' ');
      } else if (!first) {
        line += ' ';
      }
      line += word;
      word_start = word_end + 1;
    }
    wrapped += line;
    if (end < text.size()) wrapped += "\n";
    start = end + 1;
  }
  return wrapped;
}

}  // namespace

std::string HelpFormatter::make_description(const CLI::App* app) const {
  return Wrap(app->get_description(), 79) + "\n";
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  const bool value = option->get_type_size() != 0 && !option->get_positional();
  return value ? " " + option->get_type_name() : "";
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  return Wrap(option->get_description(), kTextColumns);
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
  std::stringstream out;
  CLI::detail::format_help(out, command->get_name(), Wrap(command->get_description(), kTextColumns),
                           kNameColumns);
  return out.str();
}

}  // namespace korvisto::cli
