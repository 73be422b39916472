// The shell completion scripts, loaded into the shells as a user's shell loads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::TempDir;

// The output of `command` run by the shell.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What bash offers for the last of `words` (the command line typed so far), one a line.
std::string BashOffers(const std::string& script, const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  return Output(
      "bash -c 'source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
      "_korvisto_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " +
      script + array);
}

TEST(Completion, BashOffersCommandsThenTheOptionsOfTheCommand) {
  TempDir dir;
  const std::string script = dir / "korvisto-cli.bash";
  ASSERT_EQ(system((std::string(KORVISTO_CLI) + " completion bash > " + script).c_str()), 0);
  struct Case {
    std::vector<std::string> words;
    std::string offered;
  } cases[] = {
      {{"korvisto-cli", "ba"}, "backup\n"},
      {{"korvisto-cli", "restore"}, "restore\nrestore-folder\nrestore-version\n"},
      {{"korvisto-cli", "backup", "--dr"}, "--dry-run\n"},
      {{"korvisto-cli", "-c", "work.ini", "clean", "--max"}, "--max-delete\n"},
      {{"korvisto-cli", "--config", "clean", "list", "--n"}, "--null\n"},
      {{"korvisto-cli", "list", "--hash"}, "\n"},          // list takes no --hash
      {{"korvisto-cli", "restore", "--to", "/tm"}, "\n"},  // a path: the shell's own completion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(BashOffers(script, c.words), c.offered);
  }
}

// Where zsh and fish are installed, they read their scripts without a complaint.
TEST(Completion, ZshAndFishReadTheirScripts) {
  TempDir dir;
  int checked = 0;
  for (const char* shell : {"zsh", "fish"}) {
    if (Output(std::string("command -v ") + shell).empty()) continue;
    SCOPED_TRACE(shell);
    const std::string script = dir / shell;
    ASSERT_EQ(system((std::string(KORVISTO_CLI) + " completion " + shell + " > " + script).c_str()),
              0);
    EXPECT_GT(ReadFile(script).size(), 500u);
    EXPECT_EQ(system((std::string(shell) + " -n " + script).c_str()), 0);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "neither zsh nor fish is installed";
}

}  // namespace
}  // namespace korvisto
