/*
 * Drives the message window through its text, caption, shortcuts and actions, and checks what it
 * shows, copies and saves. Each test gets a fresh window over a temporary folder. The tests fill
 * it by passing a log to ShowMessages and read the text back from the view, which is found by its
 * object name. The scripted prompter supplies the file names for saving and records the dialogs,
 * messages and errors that the tests then compare. Tests that send keys first wait until the
 * window is active.
 */
#include "gui/messages_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/base/rtf.h"
#include "core/runs/message_file.h"
#include "core/runs/run_log.h"
#include "scripted_prompter.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::WriteFile;

class MessagesWindowTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so the target can point at prompter_. The documents
  // folder has to exist because the save test checks that it is empty and then writes into it.
  MessagesWindowTest() {
    testing::ApplicationPrompter().target = &prompter_;
    testing::MakeDirs(documents_);
  }
  // This body runs before the members are destroyed, so the target does not outlive prompter_.
  ~MessagesWindowTest() override { testing::ApplicationPrompter().target = nullptr; }

  static RunLog Log(const std::vector<std::string>& lines) {
    RunLog log;
    for (const std::string& line : lines) log.Add(line);
    return log;
  }

  // Shows `lines` of a run and waits until the window takes the keyboard.
  void ShowActive(const std::vector<std::string>& lines) {
    // A failed ASSERT leaves only this helper. The calling test records the failure but goes on.
    window_.ShowMessages(Log(lines));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  QPlainTextEdit* View() { return window_.findChild<QPlainTextEdit*>(QStringLiteral("Erg")); }
  QString Text() { return View()->toPlainText(); }

  // The order of these fields matters: both paths are built from dir_, and window_ is constructed
  // from prompter_ and the paths. Destruction runs in reverse, so the window goes before what it
  // was given.
  testing::TempDir dir_;
  const std::string app_data_ = dir_ / "app/";
  const std::string documents_ = dir_ / "documents";
  testing::ScriptedPrompter prompter_;
  gui::Meldungsformular window_{prompter_, app_data_, documents_};
};

TEST_F(MessagesWindowTest, ShowsTheRunOrElseTheMessageFileOfTheLastRun) {
  struct Case {
    const char* name;
    std::vector<std::string> run;
    std::optional<std::string> file;
    QString text;
    QString caption;
  };
  // "run before file" has both sources, so it shows that a run with lines wins over the file. The
  // UTF-16 row needs the `s` suffix: without it the literal would end at the zero byte after "o".
  // The last row repeats the first to show that neither text nor caption of an earlier case
  // lingers in the shared window.
  const Case cases[] = {
      {"first start", {}, std::nullopt, "", "No new Messages"},
      {"run before file",
       {"a", "b \xE2\x86\x92 c"},
       "old\r\n",
       "a\nb \u2192 c",
       "Messages of the actual Backup"},
      {"file with CR LF",
       {},
       "one\r\n\r\ntwo \xE2\x86\x92 three\r\n",
       "one\n\ntwo \u2192 three",
       "Messages of the last Backup"},
      {"Windows-1252 file", {}, "M\xFCnchen\r\n", "M\u00FCnchen", "Messages of the last Backup"},
      {"UTF-16 file", {}, "\xFF\xFEo\0k\0\r\0\n\0x\0"s, "ok\nx", "Messages of the last Backup"},
      {"file gone", {}, std::nullopt, "", "No new Messages"},
  };
  // One window for all cases, as the main window keeps it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(app_data_ + kMessageFileName);
    if (c.file) WriteFile(app_data_ + kMessageFileName, *c.file);
    window_.ShowMessages(Log(c.run));
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(window_.windowTitle(), c.caption);
    EXPECT_TRUE(window_.isVisible());
  }
  // A message file that cannot be read says why, rather than that there are no messages.
  std::filesystem::remove(app_data_ + kMessageFileName);
  // A folder under the file's name makes reading fail with EISDIR whatever user runs the test,
  // which removing permissions would not do for root.
  std::filesystem::create_directory(app_data_ + kMessageFileName);
  window_.ShowMessages(Log({}));
  EXPECT_TRUE(Text().contains(QString::fromUtf8(std::strerror(EISDIR)))) << Text().toStdString();
  EXPECT_EQ(window_.windowTitle(), "Messages of the last Backup");
}

TEST_F(MessagesWindowTest, OpensAtTheNewestLineAndNamesTheLastCommand) {
  const struct {
    RunKind command;
    QString caption;
  } cases[] = {{RunKind::kRestore, "Messages of the actual Restore"},
               {RunKind::kCompare, "Messages of the actual Compare"},
               {RunKind::kClean, "Messages of the actual Clean"},
               {RunKind::kBackup, "Messages of the actual Backup"}};
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) lines.push_back("line " + std::to_string(i));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    // Without this, the position left by the previous command would satisfy the checks below even
    // if ShowMessages did not scroll.
    View()->verticalScrollBar()->setValue(0);
    window_.ShowMessages(Log(lines), c.command);
    EXPECT_EQ(window_.windowTitle(), c.caption);
    // What the user sees, whatever the font: the newest line whole in the view from its start,
    // the first one scrolled away above it.
    const QTextBlock newest = View()->document()->lastBlock();
    ASSERT_EQ(newest.text(), "line 499");
    EXPECT_EQ(View()->textCursor().position(), newest.position());
    const QRect view = View()->viewport()->rect();
    // cursorRect gives viewport coordinates, so it compares directly with the viewport's own
    // rectangle, and a negative bottom means the line lies wholly above the visible area.
    const QRect newest_line = View()->cursorRect(QTextCursor(newest));
    EXPECT_TRUE(view.contains(newest_line))
        << newest_line.top() << ".." << newest_line.bottom() << " in 0.." << view.bottom();
    EXPECT_LT(View()->cursorRect(QTextCursor(View()->document()->firstBlock())).bottom(), 0);
  }
}

TEST_F(MessagesWindowTest, ClearAndCloseKeepTheWindowForTheNextShow) {
  ShowActive({"a", "b"});
  window_.findChild<QAction*>("ClearText1")->trigger();
  EXPECT_EQ(Text(), "");

  std::vector<int> help_contexts;
  QObject::connect(&window_, &gui::Meldungsformular::helpRequested,
                   [&](int context) { help_contexts.push_back(context); });
  QTest::keyClick(View(), Qt::Key_F1);
  // Comparing the whole list also shows that one key press asks for help exactly once.
  EXPECT_EQ(help_contexts, std::vector<int>{400});

  QTest::keyClick(View(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_FALSE(window_.isVisible());
  // The text was cleared and the window closed, so "a\nb" here shows that a new call fills and
  // reopens the same window.
  window_.ShowMessages(Log({"a", "b"}));
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(Text(), "a\nb");

  // Escape closes it as it closes a dialog.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QTest::keyClick(View(), Qt::Key_Escape);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(MessagesWindowTest, CopiesTheSelectionToTheClipboard) {
  QGuiApplication::clipboard()->setText("before");
  ShowActive({"first", "second"});
  const QString copied = "Marked Text was copied into the Clipboard";

  // Ctrl+V copies in this window. With nothing selected the message still appears, but the
  // clipboard keeps what it held, which is why it was seeded with "before".
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompter_.informations, QStringList{copied});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  QTextCursor cursor = View()->textCursor();
  // In "first\nsecond" position 2 is before "r" and position 9 is after "sec", with the line break
  // counting as one character. The seven characters between them are "rst\nsec".
  cursor.setPosition(2);
  cursor.setPosition(9, QTextCursor::KeepAnchor);
  View()->setTextCursor(cursor);
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(prompter_.informations, (QStringList{copied, copied}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "rst\nsec");
}

TEST_F(MessagesWindowTest, SavesTheViewAsRtf) {
  ShowActive({"C:\\Data", "a \xE2\x86\x92 b"});
  const std::string name = documents_ + "/messages.txt";

  // An empty answer stands for a cancelled file dialog: the dialog is recorded, but no file may
  // appear.
  prompter_.files = {std::nullopt};
  QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(prompter_.dialogs,
            QStringList{"Save Messages in " + QString::fromStdString(documents_)});
  EXPECT_TRUE(std::filesystem::is_empty(documents_));

  // The old content shows that saving replaces the file, since the comparison below covers all of
  // it.
  WriteFile(name, "old");
  prompter_.files = {QString::fromStdString(name)};
  QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
  const std::string rtf = ReadFile(name);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1")) << rtf;
  EXPECT_EQ(rtf, LinesToRtf({"C:\\Data", "a \xE2\x86\x92 b"}));
  // 8594 is the decimal form of U+2192, and the question mark is what an RTF reader without
  // Unicode shows instead.
  EXPECT_NE(rtf.find("a \\u8594? b\\par"), std::string::npos) << rtf;

  // A failed write is told with its reason.
  prompter_.files = {QString::fromStdString(dir_ / "missing/messages.txt")};
  QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
  // A size of 1 also shows that neither the cancelled nor the successful save reported an error.
  ASSERT_EQ(prompter_.errors.size(), 1);
  EXPECT_TRUE(prompter_.errors[0].contains(QString::fromUtf8(std::strerror(ENOENT))))
      << prompter_.errors[0].toStdString();
}

}  // namespace
}  // namespace korvisto
