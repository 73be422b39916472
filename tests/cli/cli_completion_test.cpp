// The shell completion scripts, loaded into the shells as a user's shell loads them, and asked
// as a user's Tab asks them: bash calls the completion function with the words typed, fish
// answers `complete -C` as it answers Tab, and zsh runs on a terminal of its own where Tab is
// typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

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

// `text` in single quotes for sh.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A folder with two folders and a file in it, the completion scripts of the three shells,
// and the shells' answers for a command line typed up to its end.
class CompletionTest : public ::testing::Test {
 protected:
  CompletionTest() {
    MakeDirs(tree() + "/docs");
    MakeDirs(tree() + "/music");
    WriteFile(tree() + "/notes.ini", "");
    MakeDirs(dir_ / "zsh");
    for (const auto& [shell, file] : {std::pair{"bash", "korvisto-cli.bash"},
                                      {"zsh", "zsh/_korvisto-cli"},
                                      {"fish", "korvisto-cli.fish"}}) {
      EXPECT_EQ(
          system(
              (std::string(KORVISTO_CLI) + " completion " + shell + " > " + dir_ / file).c_str()),
          0);
    }
  }

  // What bash offers for the last word of `line`, one a line, as Tab finds it: the completion
  // function called with the words typed.
  std::string Bash(const std::string& line) {
    std::vector<std::string> words = Words(line);
    std::string array;
    for (const std::string& word : words) array += " " + Quoted(word);
    return Output(
        "bash -c 'source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "_korvisto_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\"' " +
        dir_ / "korvisto-cli.bash" + array);
  }

  // What fish offers, one "word<tab>meaning" a line: complete -C answers as Tab does.
  std::string Fish(const std::string& line) {
    return Output("fish --no-config -c " +
                  Quoted("source " + dir_ / "korvisto-cli.fish" + "; complete -C " + Quoted(line)));
  }

  // What an interactive zsh shows after `line` and a Tab: the rest of a word it completed, or
  // the list of words with their meanings.
  std::string Zsh(const std::string& line) {
    const std::string driver = dir_ / "tab.zsh";
    // Each step waits for the word that its command prints, which its own echo does not hold.
    WriteFile(driver,
              "zmodload zsh/zpty\n"
              "zpty z 'TERM=dumb zsh -f -i'\n"
              "zpty -w z 'PS1=\">\"; fpath=(" +
                  dir_ / "zsh" +
                  " $fpath); autoload -Uz compinit; compinit -u -D; "
                  "zstyle \":completion:*\" list-separator \"--\"; LISTMAX=1000; print RE\"\"ADY'\n"
                  // The prompt after it: the line editor has the terminal, so a Tab typed now is
                  // one it reads, not one the terminal echoes.
                  "zpty -r z _ '*READY*>'\n"
                  "zpty -w -n z \"$1\"$'\\t'\n"
                  "zpty -w -n z $'\\C-u'\n"  // the line typed so far is dropped
                  "zpty -w z 'print DO\"\"NE'\n"
                  "zpty -r z all '*DONE*'\n"
                  "print -rn -- \"$all\"\nzpty -d z\n");
    const std::string shown = Output("zsh -f " + driver + " " + Quoted(line));
    // From the line's echo to the command typed after it.
    const size_t typed = shown.find(line);
    if (typed == std::string::npos) return "";
    return shown.substr(typed, shown.find("print DO", typed) - typed);
  }

  // The folder whose names the cases complete.
  std::string tree() const { return dir_ / "tree"; }

  static std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    if (line.ends_with(' ')) words.emplace_back();
    return words;
  }

  TempDir dir_;
};

// What each place of a command line offers.
struct Case {
  std::string line;
  std::set<std::string> words;  // exactly what is offered; paths with "/" after folders
  std::string meaning;          // the meaning zsh and fish show beside words.begin(); "" none
};

std::vector<Case> Cases(const std::string& dir) {
  return {
      {"korvisto-cli ba",
       {"backup"},
       "copy every file that is missing from the backup or differs..."},
      {"korvisto-cli backup --dr", {"--dry-run"}, ""},
      {"korvisto-cli restore",
       {"restore", "restore-folder", "restore-version"},
       "copy the files of the backup back below a root folder"},
      {"korvisto-cli -c work.ini clean --max", {"--max-delete"}, ""},
      {"korvisto-cli --config clean list --n", {"--null"}, ""},
      {"korvisto-cli list --hash", {}, ""},  // list takes no --hash
      {"korvisto-cli backup --priority ",
       {"low", "normal"},
       "CPU nice 10 and the lowest best-effort I/O priority"},
      {"korvisto-cli restore --mode ",
       {"0", "1", "2", "3", "4"},
       "left alone: only missing files are restored"},
      {"korvisto-cli set ",
       {"pause", "priority", "threads", "versions"},
       "the milliseconds a run waits after each file"},
      {"korvisto-cli set priority ",
       {"low", "normal"},
       "CPU nice 10 and the lowest best-effort I/O priority"},
      {"korvisto-cli set threads ", {"0"}, "automatic"},
      {"korvisto-cli set versions " + dir + "/", {dir + "/docs/", dir + "/music/"}, ""},
      {"korvisto-cli help restore",
       {"restore", "restore-folder", "restore-version"},
       "copy the files of the backup back below a root folder"},
      {"korvisto-cli completion ", {"bash", "fish", "zsh"}, "the completion script of bash"},
      {"korvisto-cli -c " + dir + "/n", {dir + "/notes.ini"}, ""},
      {"korvisto-cli list --config " + dir + "/",
       {dir + "/docs/", dir + "/music/", dir + "/notes.ini"},
       ""},
      {"korvisto-cli restore --to " + dir + "/", {dir + "/docs/", dir + "/music/"}, ""},
      {"korvisto-cli clean --root " + dir + "/m", {dir + "/music/"}, ""},
      {"korvisto-cli add " + dir + "/", {dir + "/docs/", dir + "/music/"}, ""},
      {"korvisto-cli backup --pause ", {}, ""},  // a number: nothing to offer
  };
}

TEST_F(CompletionTest, BashOffersTheWordsOfEachPlace) {
  for (const Case& c : Cases(tree())) {
    SCOPED_TRACE(c.line);
    // bash adds the "/" after a folder itself (compopt -o filenames).
    std::set<std::string> expected;
    for (const std::string& word : c.words) {
      expected.insert(word.ends_with('/') ? word.substr(0, word.size() - 1) : word);
    }
    std::set<std::string> offered;
    for (const std::string& word : Lines(Bash(c.line))) {
      if (!word.empty()) offered.insert(word);
    }
    EXPECT_EQ(offered, expected);
  }
}

TEST_F(CompletionTest, FishOffersTheWordsOfEachPlaceWithTheirMeanings) {
  for (const Case& c : Cases(tree())) {
    SCOPED_TRACE(c.line);
    std::set<std::string> offered;
    std::string meaning;
    for (const std::string& line : Lines(Fish(c.line))) {
      const std::string word = line.substr(0, line.find('\t'));
      offered.insert(word);
      if (!c.words.empty() && word == *c.words.begin() && line.find('\t') != std::string::npos) {
        meaning = line.substr(line.find('\t') + 1);
      }
    }
    EXPECT_EQ(offered, c.words);
    if (!c.meaning.empty()) {
      EXPECT_EQ(meaning, c.meaning);
    }
  }
}

// zsh completes a single word in place and lists several, each "word -- meaning".
TEST_F(CompletionTest, ZshOffersTheWordsOfEachPlaceWithTheirMeanings) {
  for (const Case& c : Cases(tree())) {
    SCOPED_TRACE(c.line);
    const std::string shown = Zsh(c.line);
    ASSERT_FALSE(shown.empty());
    const std::string typed_word = Words(c.line).back();
    if (c.words.empty()) {
      EXPECT_EQ(shown.find_first_of("\n"), std::string::npos) << shown;
    } else if (c.words.size() == 1) {
      // Completed in place: the word stands on the line, and nothing is listed.
      const std::string word = *c.words.begin();
      EXPECT_NE(shown.find(c.line + word.substr(typed_word.size())), std::string::npos) << shown;
    } else {
      for (const std::string& word : c.words) {
        const std::string listed = word.substr(word.find_last_of('/', word.size() - 2) + 1);
        EXPECT_TRUE(std::regex_search(shown, std::regex("(^|\\s)" + listed + "(\\s|$)")))
            << listed << " in " << shown;
      }
      if (!c.meaning.empty()) {
        EXPECT_NE(shown.find("-- " + c.meaning), std::string::npos) << shown;
      }
    }
    if (c.line.find(" --to ") != std::string::npos || c.line.find(" add ") != std::string::npos) {
      EXPECT_EQ(shown.find("notes.ini"), std::string::npos) << "no file where a folder goes";
    }
  }
}

// The scripts are read without a complaint.
TEST_F(CompletionTest, TheShellsReadTheirScripts) {
  for (const char* file : {"korvisto-cli.bash", "zsh/_korvisto-cli", "korvisto-cli.fish"}) {
    EXPECT_GT(ReadFile(dir_ / file).size(), 500u) << file;
  }
  EXPECT_EQ(system(("bash -n " + dir_ / "korvisto-cli.bash").c_str()), 0);
  EXPECT_EQ(system(("zsh -n " + dir_ / "zsh/_korvisto-cli").c_str()), 0);
  EXPECT_EQ(system(("fish -n " + dir_ / "korvisto-cli.fish").c_str()), 0);
}

}  // namespace
}  // namespace korvisto
