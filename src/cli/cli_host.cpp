#include "cli/cli_host.h"

#include <unistd.h>

#include <cstdio>

namespace korvisto::cli {

CliHost::CliHost() : terminal_(isatty(STDERR_FILENO) == 1) {}

CliHost::~CliHost() { FinishStatusLine(); }

void CliHost::SetCaption(const std::string& text) {
  if (!terminal_) return;
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  line_open_ = true;
}

void CliHost::FinishStatusLine() {
  if (!line_open_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  line_open_ = false;
}

}  // namespace korvisto::cli
