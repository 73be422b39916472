// The window stays alive while a run pauses between files: it handles input and timer ticks,
// so Close takes effect and progress shows, also in runs of fewer than 100 files.
#include <gtest/gtest.h>

#include <QAction>
#include <QMetaObject>
#include <QTimer>
#include <string>

#include "core/platform/os.h"
#include "gui/main_window.h"
#include "support/manual_clock.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

class ResponsiveTest : public testing::WindowTest {
 protected:
  // Pauses pass at once, on a clock of their own: the test waits for nothing.
  testing::ManualClockOs clock_;
  ScopedOs use_clock_{clock_};
};

TEST_F(ResponsiveTest, CloseDuringThePauseStopsTheRunAfterThatFile) {
  Open(PausingConfig(30, 100));
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    // As if the user clicked Close while the first copy's pause runs.
    if (event.kind == RunEventKind::kCopied &&
        event.path == window_->engine().FileList[0].FileName) {
      QTimer::singleShot(0, window_.get(), [this] { Action("Beendenbut1")->trigger(); });
    }
  });
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_EQ(window_->engine().ResultCount, 1);
  EXPECT_TRUE(window_->engine().RunMessages.Lines().value().back().ends_with(
      ": Backup stopped, 1 Files copied"));
  EXPECT_GE(clock_.slept_ms(), 100) << "the pause was kept";
}

TEST_F(ResponsiveTest, ARunOfFewerThan100FilesShowsItsProgress) {
  Open(PausingConfig(5, 10));
  QStringList titles;
  QObject::connect(window_.get(), &QWidget::windowTitleChanged,
                   [&](const QString& title) { titles << title; });
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    // The progress timer's tick, due now: it comes when the run lets messages through.
    if (event.kind == RunEventKind::kRunStarted) {
      QMetaObject::invokeMethod(&window_->timer(), "timeout", Qt::QueuedConnection);
    }
  });
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_TRUE(titles.contains("Copy File 0 of 5")) << titles.join(" | ").toStdString();
}

}  // namespace
}  // namespace korvisto
