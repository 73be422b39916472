/*
 * Checks which notifications the main window shows for runs, for reminders at the start and for
 * the plan of the automatic mode. The fixture's recording notifier keeps each one with its id and
 * the id it replaces, and Summaries turns that record into short strings to compare. Tests of a
 * run usually clear the record after opening the window, so that only the run's notifications
 * count. Tests of the start clear or renew it before Build, because the notifications they look
 * for come up during Build.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QSystemTrayIcon>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/backup_date.h"
#include "gui/main_window.h"
#include "gui/run_notifications.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using gui::Notification;

class NotificationsTest : public testing::WindowTest {
 protected:
  // The summaries of what was shown, in order, each with " ~<n>" when it took the place of the
  // n-th (from 0) of them.
  std::vector<std::string> Summaries() const {
    std::vector<std::string> summaries;
    for (const auto& shown : notifier_.shown) {
      std::string summary = shown.notification.summary.toStdString();
      // A `replaces` of 0 means the notification took no other's place. The search starts at the
      // front and stops at the first match, so when several entries share an id the suffix names
      // the earliest: a plan, a start and an end with one id give "~0" for both the second and the
      // third.
      for (size_t n = 0; shown.replaces != 0 && n < notifier_.shown.size(); ++n) {
        if (notifier_.shown[n].id == shown.replaces) {
          summary += " ~" + std::to_string(n);
          break;
        }
      }
      summaries.push_back(summary);
    }
    return summaries;
  }

  // Gives the date in ISO form, such as 2027-03-01, as the Datum entry of the configuration
  // expects it.
  static std::string DaysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString();
  }
};

TEST_F(NotificationsTest, EachRunShowsOneNotificationThatItsEndReplaces) {
  struct Case {
    const char* name;
    QKeyCombination keys;
    std::vector<std::string> summaries;
    const char* result;
  } cases[] = {
      {"backup",
       Qt::CTRL | Qt::Key_B,
       {"Backup started", "Backup finished ~0"},
       "2 files copied (2 bytes)"},
      {"compare after the backup",
       Qt::CTRL | Qt::Key_C,
       {"Compare started", "Compare finished ~0"},
       "no differences found"},
  };
  // Both cases share this window and its folders, and their order matters: the compare finds no
  // differences because the backup has just copied the files.
  Open(TreeConfig());
  notifier_.shown.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier_.shown.clear();
    QTest::keyClick(window_.get(), c.keys.key(), c.keys.keyboardModifiers());
    // The end of the command has to be awaited here, or the closing notification could still be
    // absent from the record.
    ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning(); }));
    EXPECT_EQ(Summaries(), c.summaries);
    ASSERT_EQ(notifier_.shown.size(), 2u);
    EXPECT_EQ(notifier_.shown[0].notification.body, "2 files to go through");
    EXPECT_EQ(notifier_.shown[1].notification.body, c.result);
    EXPECT_EQ(notifier_.shown[1].notification.urgency, Notification::Urgency::kNormal);
  }
}

TEST_F(NotificationsTest, ARunWithErrorsAddsANotificationOfItsOwn) {
  // A job folder that is no absolute path cannot be scanned: the backup counts an error.
  std::string config = TreeConfig();
  const std::string one_row = "Anzahl=1\n";
  // Raises the number of rows to 2 and adds the second row right behind it. The text must occur in
  // the configuration, since replace throws when find returns npos.
  config.replace(config.find(one_row), one_row.size(),
                 "Anzahl=2\nVerzeichnis2=relative/folder\nFilter2=*.*\nAusschluss2=No\n");
  Open(config);
  notifier_.shown.clear();
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_EQ(Summaries(), (std::vector<std::string>{"Backup started", "Backup finished ~0",
                                                   "Backup ended with errors"}));
  // Ends the test before the indexing below could reach past the record.
  ASSERT_EQ(notifier_.shown.size(), 3u);
  EXPECT_EQ(notifier_.shown[2].notification.body, "Errors: 1. Show Messages (Ctrl+M) lists them.");
  EXPECT_EQ(notifier_.shown[2].notification.urgency, Notification::Urgency::kCritical);
}

TEST_F(NotificationsTest, AStoppedRunSaysSoInItsNotification) {
  Open(TreeConfig(150));
  notifier_.shown.clear();
  // The stop is triggered from inside the run's own start event. One file is still copied after
  // that, so the closing notification counts it.
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kRunStarted) Action("Beendenbut1")->trigger();
  });
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_EQ(Summaries(), (std::vector<std::string>{"Backup started", "Backup stopped ~0"}));
  EXPECT_EQ(notifier_.shown.back().notification.body, "1 file copied (1 bytes)");
}

TEST_F(NotificationsTest, TheStartRemindsOfABackupOlderThanTwiceTheInterval) {
  struct Case {
    const char* name;
    std::string settings;  // of [Einstellungenformular]
    std::string backup;    // [Backup]
    std::vector<std::string> summaries;
  } cases[] = {
      {"no backup yet", "", "", {"No backup yet"}},
      {"15 days ago, every 7 days", "tage=7\n", "Datum=" + DaysAgo(15), {"Time for a backup"}},
      // A stored date counts from the start of its day, as for the automatic mode.
      {"14 days ago, every 7 days", "tage=7\n", "Datum=" + DaysAgo(14), {"Time for a backup"}},
      {"13 days ago, every 7 days", "tage=7\n", "Datum=" + DaysAgo(13), {}},
      {"3 days ago, every day", "tage=1\n", "Datum=" + DaysAgo(3), {"Time for a backup"}},
      {"no interval, no backup yet", "tage=0\n", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier_.shown.clear();
    // The reminder comes up while the window is built, so the record is cleared before this call
    // and not after it.
    Build("[Einstellungenformular]\nSektionVorhanden=1\n" + c.settings + "[Backup]\n" + c.backup +
          "\n");
    EXPECT_EQ(Summaries(), c.summaries);
  }
  // Fixed dates make the text predictable: 1 to 20 March is 19 days, beyond the limit of 2 x 7 =
  // 14. The body names that limit and not the 19 days.
  const std::optional<Notification> reminder =
      gui::OldBackupReminder(EncodeDateTime({.year = 2027, .month = 3, .day = 20}),
                             EncodeDateTime({.year = 2027, .month = 3, .day = 1}), 7, Locale{});
  ASSERT_TRUE(reminder.has_value());
  EXPECT_EQ(reminder->body, "The last backup was made on 01.03.2027, more than 14 days ago.");
}

TEST_F(NotificationsTest, WithoutATrayTheAutomaticModeWaitsMinimizedAndSaysSoOnce) {
  // A backup 2 days old with an interval of 7 days is not due, so the plan is to close, as the
  // caption check below expects.
  const std::string config =
      "[Einstellungenformular]\nSektionVorhanden=1\nstartminuten=15\ntage=7\n[Backup]\nDatum=" +
      DaysAgo(2) + "\n";
  struct Case {
    const char* name;
    gui::SystemTray tray;
    gui::StartView view;
    bool plan_notified;
    bool fallback;
  } cases[] = {
      {"with a tray", gui::SystemTray::kPresent, gui::StartView::kHidden, false, true},
      {"without a tray", gui::SystemTray::kAbsent, gui::StartView::kMinimized, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier_ = testing::RecordingNotifier();
    // The tray setting and the fresh notifier have to be in place before Build, which already
    // chooses the start view and tells the plan.
    tray_ = c.tray;
    Build(config);
    EXPECT_EQ(window_->startView(), c.view);
    const QString caption = window_->caption();
    EXPECT_TRUE(caption.startsWith("Korvisto closes at ")) << caption.toStdString();
    ASSERT_EQ(notifier_.shown.size(), c.plan_notified ? 1u : 0u);
    if (c.plan_notified) {
      EXPECT_EQ(notifier_.shown[0].notification.summary, "Korvisto");
      EXPECT_EQ(notifier_.shown[0].notification.body, caption);
    }
    EXPECT_EQ(static_cast<bool>(notifier_.fallback), c.fallback);
    // The icon may be absent, and its tooltip is compared only when there is one.
    if (auto* tray = window_->findChild<QSystemTrayIcon*>("KorvistoTrayIcon")) {
      EXPECT_EQ(tray->toolTip(), caption);
    }
    window_->ShowAtStart();
    // Qt counts a minimized window as visible, so both checks hold together without a tray, and
    // both are false when the window stays hidden.
    EXPECT_EQ(window_->isVisible(), c.view == gui::StartView::kMinimized);
    EXPECT_EQ(window_->isMinimized(), c.view == gui::StartView::kMinimized);
  }
}

// Without a tray the plan is told in a notification: the backup that follows takes its place, so
// the run still shows as one notification.
TEST_F(NotificationsTest, WithoutATrayTheAutomaticBackupTakesThePlansNotification) {
  tray_ = gui::SystemTray::kAbsent;
  std::string config = TreeConfig(2);
  // A length of 0 inserts in front of the found line and removes nothing. With the last backup 10
  // days ago and an interval of 7 days, the automatic backup is due.
  config.replace(config.find("Sekunden=0\n"), 0, "startminuten=15\ntage=7\n");
  config += "[Backup]\nDatum=" + DaysAgo(10) + "\n";
  Build(config);
  ASSERT_EQ(window_->startView(), gui::StartView::kMinimized);
  // Fires the timer's signal through the meta-object, since timeout is a private signal that other
  // code cannot emit, and so avoids the 15 minutes of waiting.
  QMetaObject::invokeMethod(&window_->timer(), "timeout");
  // The record was not cleared after Build, so the plan is entry 0 and both of the run's
  // notifications refer to it.
  EXPECT_EQ(Summaries(),
            (std::vector<std::string>{"Korvisto", "Backup started ~0", "Backup finished ~0"}));
  EXPECT_TRUE(std::filesystem::exists(BackedUp(1)));
}

}  // namespace
}  // namespace korvisto
