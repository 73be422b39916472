/*
 * Checks that the help and version options are answered with text and exit code 0, and that other
 * arguments let the program go on. The first test calls AnswerInfoOptions in this process and
 * reads its answer from a string stream. The second starts the built program as a child process,
 * where the same answers must come with no display variables set.
 */
#include "gui/command_line.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvisto {
namespace {

const std::string kVersionLine = std::string("korvisto ") + KORVISTO_VERSION + "\n";

TEST(CommandLineTest, HelpAndVersionAreAnsweredOtherArgumentsGoOn) {
  enum class Answer { kNone, kUsage, kVersion };
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    Answer answer;
  } cases[] = {
      {{"--help"}, Answer::kUsage},
      {{"-h"}, Answer::kUsage},
      {{"-platform", "offscreen", "--version"}, Answer::kVersion},
      {{"-v"}, Answer::kVersion},
      {{"-V"}, Answer::kVersion},
      {{"--version", "--help"}, Answer::kUsage},
      {{}, Answer::kNone},
      {{"-platform", "xcb"}, Answer::kNone},
      {{"--helpful"}, Answer::kNone},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"korvisto"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + " ";
    SCOPED_TRACE(shown);
    std::ostringstream out;
    // An empty optional lets the program go on, and then nothing may have been written; an
    // answered option gives the exit code 0 along with its text.
    const std::optional<int> status =
        gui::AnswerInfoOptions(static_cast<int>(argv.size()), argv.data(), out);
    switch (c.answer) {
      case Answer::kNone:
        EXPECT_EQ(status, std::nullopt);
        EXPECT_EQ(out.str(), "");
        break;
      case Answer::kUsage:
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(out.str().starts_with("Usage: korvisto [Qt options]\n")) << out.str();
        EXPECT_NE(out.str().find("--version"), std::string::npos);
        break;
      case Answer::kVersion:
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.str(), kVersionLine);
        break;
    }
  }
}

TEST(CommandLineTest, TheProgramAnswersWithoutADisplay) {
  // The child would inherit this process's environment, in which the test main sets
  // QT_QPA_PLATFORM to "offscreen". With that left in, the program could start its GUI without a
  // display and the test would prove nothing.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  for (const char* option : {"--version", "-V", "--help"}) {
    SCOPED_TRACE(option);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVISTO_PROGRAM), {QString::fromLatin1(option)});
    // False also when the program could not be started, so the exit code and output below are read
    // only from a process that ended.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const std::string out = program.readAllStandardOutput().toStdString();
    EXPECT_TRUE(out == kVersionLine || out.starts_with("Usage: korvisto")) << out;
  }
}

}  // namespace
}  // namespace korvisto
