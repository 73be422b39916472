// The window program's own command-line options. They are answered before any window or
// application object exists, so they work without a display; every other argument goes on to Qt
// (-platform NAME, -style NAME, ...).
#pragma once

#include <optional>
#include <ostream>

namespace korvisto::gui {

// With --help (-h) among the arguments, writes the usage to `out`; else with --version (-V, -v),
// the version ("korvisto 1.0.0.1"). Returns the exit status then (0), nullopt when neither is
// given. argv[0] is the program's name and is not looked at.
std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::ostream& out);

}  // namespace korvisto::gui
