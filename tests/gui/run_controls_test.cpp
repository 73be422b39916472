// The run controls of the main window: the toolbar with Stop, and the status bar that follows
// the runs through the engine's events.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/platform/file_copy.h"
#include "core/platform/os.h"
#include "gui/main_window.h"
#include "gui/run_status_bar.h"
#include "support/manual_clock.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

// Drives real runs through the window's actions, then reads its labels, title and the files on
// disk. clock_ is declared before use_clock_ because use_clock_ is bound to it on construction;
// members are destroyed in reverse order, so the binding ends while the clock still exists.
class RunControlsWindowTest : public testing::WindowTest {
 protected:
  QString Label(const char* name) { return Child<QLabel>(name)->text(); }

  // The files below the target folder, as paths.
  std::set<std::string> FilesInBackup() {
    // A set, so size() counts the copies. The iterator throws when the target folder does not
    // exist, so call this after a run that has copied something.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Backup())) {
      if (entry.is_regular_file()) files.insert(entry.path().string());
    }
    return files;
  }

  // Pauses pass at once, on a clock of their own: the test waits for nothing.
  testing::ManualClockOs clock_;
  ScopedOs use_clock_{clock_};
};

TEST_F(RunControlsWindowTest, TheToolBarHoldsTheRunCommandsWithKeysAndNames) {
  Open(TreeConfig());
  const struct {
    const char* action;
    const char* name;
    QKeySequence key;
    const char* menu_text;  // as it was: the toolbar adds, it does not rename
  } buttons[] = {
      {"Ausfuehrenbut1", "Backup", QKeySequence(Qt::CTRL | Qt::Key_B), "&Backup"},
      {"Restore1", "Restore", QKeySequence(Qt::CTRL | Qt::Key_R), "&Restore"},
      {"Compare1", "Compare", QKeySequence(Qt::CTRL | Qt::Key_C), "&Compare"},
      {"CleanSweep1", "Clean", QKeySequence(Qt::CTRL | Qt::Key_L), "Clean/&Sweep"},
      {"Stop1", "Stop", QKeySequence(Qt::Key_Escape), "Stop"},
  };
  auto* bar = Child<QToolBar>("RunToolBar");
  // Ends the test on a wrong count, because the loop below indexes bar->actions() by the table's
  // positions.
  ASSERT_EQ(bar->actions().size(), std::size(buttons));
  EXPECT_FALSE(bar->accessibleName().isEmpty());
  for (size_t i = 0; i < std::size(buttons); ++i) {
    const auto& b = buttons[i];
    SCOPED_TRACE(b.action);
    QAction* action = Action(b.action);
    // Compares pointers: the toolbar must hold the window's own action, so that text, key and
    // enabled state have a single source.
    EXPECT_EQ(bar->actions()[static_cast<qsizetype>(i)], action);
    EXPECT_EQ(action->text(), b.menu_text);
    EXPECT_EQ(action->shortcut(), b.key);
    QWidget* button = bar->widgetForAction(action);
    EXPECT_EQ(button->accessibleName(), b.name);
    EXPECT_TRUE(button->accessibleDescription().contains(b.key.toString(QKeySequence::NativeText)))
        << button->accessibleDescription().toStdString();
  }
  EXPECT_FALSE(Action("Stop1")->isEnabled()) << "nothing to stop";
  EXPECT_TRUE(Action("Ausfuehrenbut1")->isEnabled());
}

// Both ways to stop go through the same steps. The listener sees the first copy and queues a zero
// timer; the run's pause handles it, the stop is asked there, and the run ends before a second
// file. A second backup in the same window then shows that the stop does not carry over to the
// next run.
TEST_F(RunControlsWindowTest, StopEndsTheRunAtTheNextFileAndKeepsTheProgramOpen) {
  const struct {
    const char* name;
    std::function<void()> stop;
  } ways[] = {
      {"the toolbar's button",
       [this] {
         auto* button = qobject_cast<QToolButton*>(
             Child<QToolBar>("RunToolBar")->widgetForAction(Action("Stop1")));
         // A null here leaves just this lambda, not the test; the checks after the run then fail,
         // because nothing was stopped.
         ASSERT_NE(button, nullptr);
         button->click();
       }},
      {"Escape", [this] { QTest::keyClick(Child<QWidget>("Filter"), Qt::Key_Escape); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // The previous pass ended with 20 files in the backup. Without clearing it, this pass would
    // find nothing to copy and the stop would never be asked.
    std::filesystem::remove_all(Backup());
    Open(PausingConfig(20, 100));
    bool stop_enabled = false;
    bool stop_asked = false;
    QString detail;
    window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
      // As if the user stopped the run while the first copy's pause runs.
      if (event.kind == RunEventKind::kCopied && !stop_asked) {
        // Set before the timer is queued, so that one stop is asked per pass. The listener stays
        // registered for the second backup, whose 19 copies must not stop it.
        stop_asked = true;
        QTimer::singleShot(0, window_.get(), [&] {
          stop_enabled = Action("Stop1")->isEnabled();
          way.stop();
          // Read in the same callback as the stop, while the run still waits in its pause: the
          // text has to change at once and not at the end of the run.
          detail = Label("RunDetail");
        });
      }
    });
    Action("Ausfuehrenbut1")->trigger();
    // Lets events that are still queued be handled before the window is checked.
    QCoreApplication::processEvents();

    EXPECT_TRUE(stop_enabled);
    EXPECT_TRUE(detail.startsWith("Stopping after the current file…")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("of 20 files")) << detail.toStdString();
    EXPECT_TRUE(window_->isVisible()) << "Stop keeps the program open";
    EXPECT_EQ(window_->engine().ResultCount, 1);
    // The one file copied is whole, and no temporary copy is left beside it.
    const std::set<std::string> files = FilesInBackup();
    ASSERT_EQ(files.size(), 1u);
    const std::filesystem::path copy = *files.begin();
    EXPECT_FALSE(IsCopyTempName(copy.filename().string())) << copy;
    EXPECT_EQ(testing::ReadFile(copy.string()), "x");
    EXPECT_TRUE(Label("LastResult").startsWith("Backup stopped "))
        << Label("LastResult").toStdString();
    EXPECT_TRUE(window_->windowTitle().startsWith("Backup stopped: 1 file copied"))
        << window_->windowTitle().toStdString();
    EXPECT_FALSE(Child<QProgressBar>("RunProgressBar")->isVisible());
    EXPECT_FALSE(Action("Stop1")->isEnabled());

    // The program goes on: the next backup copies the rest.
    Action("Ausfuehrenbut1")->trigger();
    // 20 files less the one copied before the stop; the copy already there is not made again.
    EXPECT_EQ(window_->engine().ResultCount, 19);
    EXPECT_EQ(FilesInBackup().size(), 20u);
    EXPECT_TRUE(Label("LastResult").startsWith("Backup finished "))
        << Label("LastResult").toStdString();
  }
}

// Ten files of one byte each make the numbers easy to follow. The listener reads the widgets while
// the command is still running, because by the time trigger() returns the bar is hidden and the
// result is shown.
TEST_F(RunControlsWindowTest, TheStatusBarFollowsTheScanAndTheRun) {
  Open(TreeConfig(10));
  EXPECT_EQ(Label("LastResult"), "No backup yet");
  auto* status = Child<gui::RunStatusBar>("RunStatusBar");
  auto* bar = Child<QProgressBar>("RunProgressBar");
  QString found;
  // Starts at -1, as value does below, so that an event that never came cannot pass for a real
  // reading; 0 is the value expected here.
  int busy_range = -1;
  QString detail;
  int value = -1;
  QString file;
  QString expected_file;
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kFilesFound) {
      status->Refresh();
      found = Label("RunDetail");
      busy_range = bar->maximum();
    }
    // The fourth copy: three files are done, the run is at the fourth.
    if (event.kind == RunEventKind::kCopied && window_->engine().Tally.copied == 4) {
      // Refresh() brings the widgets to the state of this very event before they are read. The
      // fourth copy is already in the tally, but its entry is not yet counted as done: hence 3
      // files, 3 bytes and FileList[3], the fourth entry counting from 0.
      status->Refresh();
      detail = Label("RunDetail");
      value = bar->value();
      file = Child<QLabel>("CurrentFile")->toolTip();
      expected_file = QString::fromStdString(window_->engine().FileList[3].FileName);
    }
  });
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_EQ(found, "Searching: 10 files found");
  EXPECT_EQ(busy_range, 0) << "no total yet: the bar moves to and fro";
  EXPECT_TRUE(detail.startsWith("3 of 10 files · 3 bytes of 10 bytes")) << detail.toStdString();
  // The bar counts in thousandths: 3 of 10 files and 3 of 10 bytes both come to 300.
  EXPECT_EQ(value, 300);
  EXPECT_EQ(file, expected_file);
  EXPECT_FALSE(file.isEmpty());
  EXPECT_TRUE(Label("LastResult").startsWith("Backup finished "))
      << Label("LastResult").toStdString();
  EXPECT_TRUE(Label("LastResult").endsWith(": 10 files copied (10 bytes)"))
      << Label("LastResult").toStdString();
  EXPECT_FALSE(bar->isVisible());
  // Polled for, because the title need not have its final text when trigger() returns.
  EXPECT_TRUE(WaitFor([&] { return window_->windowTitle() == "Backup finished 10 files copied"; }))
      << "the status line stays: " << window_->windowTitle().toStdString();
}

// No run takes place here: the day comes from the Datum key in the config, written year first
// there and shown day first.
TEST_F(RunControlsWindowTest, BeforeTheFirstRunTheStatusBarNamesTheLastBackup) {
  Open(TreeConfig() + "[Backup]\nDatum=2026-12-01\n");
  // Seen later: the date with how many days ago, however many that is today.
  EXPECT_TRUE(Label("LastResult").startsWith("Last backup: 01.12.2026 ("))
      << Label("LastResult").toStdString();
  EXPECT_TRUE(Label("LastResult").endsWith(" days ago)")) << Label("LastResult").toStdString();
}

}  // namespace
}  // namespace korvisto
