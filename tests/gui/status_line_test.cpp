// The status line (the window's caption) around commands that ask first: after one that did
// nothing it says again what it said before, and no stale count of the scan stands under a
// question about what the scan found.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <string>

#include "gui/run_dialogs.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

class StatusLineTest : public testing::WindowTest {};

TEST_F(StatusLineTest, ACommandThatDidNothingLeavesTheCaptionAsItWas) {
  const auto accept = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
  const struct {
    const char* name;
    const char* action;
    bool accept_dialog;  // else Cancel
    bool answer;         // to the question after the scan
  } cases[] = {
      {"restore cancelled", "Restore1", false, true},
      {"selective restore cancelled", "Restoreselected1", false, true},
      {"clean cancelled", "CleanSweep1", false, true},
      {"clean declined", "CleanSweep1", true, false},
  };
  OpenBackedUpTree();
  const QString finished = window_->windowTitle();
  // A file of the backup whose source is gone: Clean has something to ask about.
  std::filesystem::remove(Source(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.accept_dialog) prompter_.dialog_scripts.push_back(accept);
    prompter_.yes_no.push_back(c.answer);
    Action(c.action)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning(); }));
    EXPECT_EQ(window_->windowTitle(), finished);
    prompter_.yes_no.clear();
  }
  EXPECT_EQ(prompter_.risks.size(), 1u) << "the declined clean asked";
}

TEST_F(StatusLineTest, NoCountOfTheScanStandsUnderTheCleanQuestion) {
  OpenBackedUpTree();
  std::filesystem::remove(Source(1));
  bool detail_shown = true;
  prompter_.dialog_scripts.push_back([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  // What the status bar shows while the question is open.
  prompter_.on_risk = [&] { detail_shown = Child<QLabel>("RunDetail")->isVisible(); };
  prompter_.yes_no.push_back(false);
  Action("CleanSweep1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning(); }));
  ASSERT_EQ(prompter_.risks.size(), 1u);
  EXPECT_FALSE(detail_shown);
}

}  // namespace
}  // namespace korvisto
