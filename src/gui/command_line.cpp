/*
 * Answers help and version requests from the raw arguments, writing to the stream it is given; an
 * empty result tells main to go on starting the program.
 */
#include "gui/command_line.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace korvisto::gui {
namespace {

constexpr std::string_view kUsage =
    "Usage: korvisto [Qt options]\n"
    "Keeps a plain mirror of chosen files below one target folder: the window program.\n"
    "\n"
    "  -h, --help         show this text and exit\n"
    "  -V, -v, --version  show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform NAME and -style NAME, are passed on.\n"
    "korvisto-cli does the same work on the command line, without a display.\n";

}  // namespace

std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::ostream& out) {
  // Matches whole arguments only, so -hV is not taken for -h. The min keeps the range empty when
  // argc is 0.
  const auto given = [&](std::initializer_list<std::string_view> names) {
    return std::any_of(argv + std::min(argc, 1), argv + argc, [&](const char* argument) {
      return std::find(names.begin(), names.end(), argument) != names.end();
    });
  };
  // Help is tested first: korvisto -V -h prints the usage alone.
  if (given({"-h", "--help"})) {
    out << kUsage;
    return 0;
  }
  // -V as korvisto-cli takes it; -v as the window program always took it.
  if (given({"-V", "-v", "--version"})) {
    out << "korvisto " << KORVISTO_VERSION << "\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace korvisto::gui
