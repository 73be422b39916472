// korvisto-cli at a terminal: the drive question and the status line, as a user sees them.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliTerminalTest : public testing::CliTreeTest {
 protected:
  CliResult RunAtTerminal(std::vector<std::string> args, const std::string& typed = "",
                          const std::string& term = "xterm") {
    args.insert(args.end(), {"--config", config()});
    testing::Environment env = Env();
    env["TERM"] = term;
    return testing::RunCliInTerminal(args, env, typed);
  }
};

// A terminal that cannot move its cursor back gets the run's lines and nothing drawn over them.
TEST_F(CliTerminalTest, ADumbTerminalGetsPlainLines) {
  MakeDirs(target());
  const CliResult result = RunAtTerminal({"backup", "--pause", "20"}, "", "dumb");
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find(": Backup finished 3 Files copied\r\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;
}

// A target on a drive that is not mounted asks for the drive on a terminal; Enter answers Abort,
// and OK looks again, stopping while the drive is still not there. Nothing is ever written on the
// disk beneath the mount point.
TEST_F(CliTerminalTest, TheDriveQuestionDefaultsToAbortAndOkLooksAgain) {
  MakeDirs(dir_ / "usb");
  WriteFile(dir_ / "fstab", "LABEL=usb " + dir_ / "usb" + " ext4 noauto,nofail 0 2\n");
  const std::string target = dir_ / "usb/backup";
  SetTarget(target);
  struct Case {
    const char* typed;
    const char* said;  // after the question
  } cases[] = {{"\n", "aborted\r\n"},
               {"a\n", "aborted\r\n"},
               {"yes\n", "aborted\r\n"},
               {"o\n", "korvisto-cli: The drive of "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    testing::Environment env = Env();
    env["TERM"] = "xterm";
    env["KORVISTO_FSTAB"] = dir_ / "fstab";
    const CliResult result =
        testing::RunCliInTerminal({"backup", "--config", config()}, env, c.typed);
    EXPECT_EQ(result.status, 3) << result.out;
    const size_t asked = result.out.find("Drive " + target + " is not connected.\r\n");
    EXPECT_NE(asked, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[o]k or [A]bort? "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.said, asked), std::string::npos) << result.out;
    EXPECT_TRUE(fs::is_empty(dir_ / "usb"));
  }
}

// Ctrl+C at the drive question answers Abort at once.
TEST_F(CliTerminalTest, CtrlCAnswersTheDriveQuestion) {
  MakeDirs(dir_ / "usb");
  WriteFile(dir_ / "fstab", "LABEL=usb " + dir_ / "usb" + " ext4 noauto,nofail 0 2\n");
  SetTarget(dir_ / "usb/backup");
  testing::Environment env = Env();
  env["TERM"] = "xterm";
  env["KORVISTO_FSTAB"] = dir_ / "fstab";
  bool typed = false;
  const CliResult result = testing::RunCliInTerminal(
      {"backup", "--config", config()}, env, "", [&typed](const testing::TerminalView& view) {
        if (typed || view.shown.find("[o]k or [A]bort? ") == std::string::npos) return;
        view.Type("\x03");
        typed = true;
      });
  ASSERT_TRUE(typed) << result.out;
  EXPECT_EQ(result.status, 3) << result.out;
  EXPECT_NE(result.out.find("^C\r\naborted\r\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::is_empty(dir_ / "usb"));
}

// The status line stands under the printed lines during the whole run: drawn again after each
// of them, with the run's measure and file, and cleared when the run ends.
TEST_F(CliTerminalTest, TheStatusLineStaysOnScreenUntilTheRunEnds) {
  for (int i = 0; i < 30; ++i) WriteFile(dir_ / "src/many/f" + std::to_string(i), "x");
  MakeDirs(target());
  const CliResult result = RunAtTerminal({"backup", "--pause", "20"});
  ASSERT_EQ(result.status, 0) << result.out;
  const std::string& out = result.out;
  const std::string erase = "\r\033[K";
  const size_t started = out.find(": Start Backup\r\n");
  const size_t finished = out.find(": Backup finished 33 Files copied\r\n");
  ASSERT_NE(started, std::string::npos) << out;
  ASSERT_NE(finished, std::string::npos) << out;

  // Every line of the run but the last is followed at once by the status line, drawn anew.
  int lines = 0;
  for (size_t end = out.find("\r\n", started); end < finished; end = out.find("\r\n", end + 2)) {
    const size_t next = end + 2;
    if (out.compare(next, erase.size(), erase) != 0 || out.find(" → ", next) > finished) break;
    EXPECT_EQ(out.compare(next + erase.size(), 2, "[#") == 0 ||
                  out.compare(next + erase.size(), 2, "[.") == 0,
              true)
        << out.substr(next, 80);
    ++lines;
  }
  EXPECT_EQ(lines, 33) << out;
  EXPECT_NE(out.find("/33 files, ", started), std::string::npos);
  EXPECT_NE(out.find(dir_ / "src/many/f", started), std::string::npos);
  // The run's end cleared it: the finish line stands on a line of its own, nothing comes after.
  const size_t cleared = out.rfind(erase, finished) + erase.size();
  const std::string stamp = out.substr(cleared, finished - cleared);
  EXPECT_EQ(stamp.find_first_of("\r\n[]"), std::string::npos) << stamp;
  EXPECT_EQ(out.find(" files, ", finished), std::string::npos) << out.substr(finished);
}

// Ctrl+C or SIGTERM while the status line is on screen: the command stops, the line is cleared
// (before the line that says a run stopped) and nothing is drawn after it, so the shell's prompt
// starts on a line of its own. list is stopped during its scan, while a second job row with many
// folders is searched.
TEST_F(CliTerminalTest, ASignalLeavesNoStatusLineBehind) {
  for (int i = 0; i < 30; ++i) {
    WriteFile(dir_ / "src/many/f" + std::to_string(i), "x");
    MakeDirs(dir_ / "more/d" + std::to_string(i));
  }
  ASSERT_EQ(Run("add", {dir_ / "more"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int signal;
    std::string shown;    // what the status line shows when the signal is sent
    std::string stopped;  // the line after the cleared status line, "" for none
  } cases[] = {
      {{"backup", "--pause", "100"}, SIGINT, "/33 files, ", ": Backup stopped, "},
      {{"backup", "--pause", "100"}, SIGTERM, "/33 files, ", ": Backup stopped, "},
      {{"list", "--pause", "100"}, SIGINT, "33 files found.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + std::to_string(c.signal));
    fs::remove_all(target());
    MakeDirs(target());
    bool sent = false;
    testing::Environment env = Env();
    env["TERM"] = "xterm";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--config", config()});
    const CliResult result =
        testing::RunCliInTerminal(args, env, "", [&sent, &c](const testing::TerminalView& view) {
          if (!sent && view.shown.find(c.shown) != std::string::npos) {
            sent = kill(view.pid, c.signal) == 0;
          }
        });
    ASSERT_TRUE(sent) << result.out;
    EXPECT_EQ(result.status, 128 + c.signal) << result.out;
    const std::string& out = result.out;
    const std::string erase = "\r\033[K";
    const size_t cleared = out.rfind(erase);
    ASSERT_NE(cleared, std::string::npos) << out;
    const std::string after = out.substr(cleared + erase.size());
    if (c.stopped.empty()) {
      EXPECT_EQ(after, "") << out;
    } else {
      EXPECT_NE(after.find(c.stopped), std::string::npos) << after;
      EXPECT_EQ(after.find_first_of("\r\n[]\033"), after.size() - 2) << after;
      EXPECT_TRUE(after.ends_with(" Files copied\r\n")) << after;
    }
  }
}

// The rows that a terminal of `columns` columns shows after `output`, as xterm draws it: a
// character in the last column leaves the cursor there, and the next one wraps to a new row;
// CR goes to the row's start, LF to the next row, ESC [ K clears the rest of the row; other
// escape sequences move nothing here.
std::vector<std::string> ScreenRows(const std::string& output, size_t columns) {
  std::vector<std::vector<std::string>> rows(1);  // each row's characters, UTF-8
  size_t column = 0;
  for (size_t at = 0; at < output.size(); ++at) {
    const char c = output[at];
    std::vector<std::string>& row = rows.back();
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back();
      column = 0;  // the pty turns LF into CR LF
    } else if (c == '\033' && output.compare(at, 3, "\033[K") == 0) {
      if (column < row.size()) row.resize(column);
      at += 2;
    } else if (c == '\033') {
      at = output.find_first_of("ABCDEFGHJKSTfmhlr", at + 2);
    } else if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
      if (column > 0) row[column - 1] += c;  // the rest of the character before
    } else {
      if (column == columns) {
        rows.emplace_back();
        column = 0;
      }
      std::vector<std::string>& current = rows.back();
      if (current.size() <= column) current.resize(column + 1, " ");
      current[column++] = std::string(1, c);
    }
  }
  std::vector<std::string> texts;
  for (const std::vector<std::string>& row : rows) {
    std::string text;
    for (const std::string& character : row) text += character;
    texts.push_back(text);
  }
  return texts;
}

// Ctrl+C, which the terminal echoes as "^C" after the status line, and SIGTERM leave nothing of
// the line on screen at any width: the stop line is the last thing there, on a row of its own.
TEST_F(CliTerminalTest, AStopLeavesNoStatusLineAtAnyWidth) {
  for (int i = 0; i < 30; ++i) WriteFile(dir_ / "src/many/f" + std::to_string(i), "x");
  for (const unsigned short columns : {20, 30, 45, 60, 80, 100, 137}) {
    for (const bool ctrl_c : {true, false}) {
      SCOPED_TRACE(std::to_string(columns) + (ctrl_c ? " columns, Ctrl+C" : " columns, SIGTERM"));
      fs::remove_all(target());
      MakeDirs(target());
      testing::Environment env = Env();
      env["TERM"] = "xterm";
      bool sent = false;
      const CliResult result = testing::RunCliInTerminal(
          {"backup", "--pause", "100", "--config", config()}, env, "",
          [&sent, ctrl_c](const testing::TerminalView& view) {
            if (sent || view.shown.find("/33 files") == std::string::npos) return;
            if (ctrl_c) view.Type("\x03");
            sent = ctrl_c || kill(view.pid, SIGTERM) == 0;
          },
          columns);
      ASSERT_TRUE(sent) << result.out;
      EXPECT_EQ(result.status, ctrl_c ? 130 : 143) << result.out;
      std::vector<std::string> rows = ScreenRows(result.out, columns);
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
      ASSERT_FALSE(rows.empty());
      for (const std::string& row : rows)
        EXPECT_EQ(row.find("/33 files"), std::string::npos) << row;
      // The stop line may wrap on a narrow terminal; its start stands at a row's start.
      std::string end;
      for (auto row = rows.rbegin();
           row != rows.rend() && end.find("Backup stopped") == std::string::npos; ++row) {
        end = *row + end;
      }
      EXPECT_TRUE(std::regex_search(
          end, std::regex(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d: Backup stopped, \d+ Files copied$)")))
          << end;
    }
  }
}

// Without the progress line: -q, or no terminal (the other tests).
TEST_F(CliTerminalTest, QuietShowsNoStatusLine) {
  MakeDirs(target());
  const CliResult result = RunAtTerminal({"backup", "-q"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace korvisto
