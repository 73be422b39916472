// The watch for the target's drive: the kernel's mark on a real mount table, and the window's
// backup when the target folder comes, on a fake table.
#include "gui/mount_watch.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/scan/run_event.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using gui::MountWatch;
using testing::MakeDirs;

// Runs the event loop until `done` holds, for at most `ms` milliseconds.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QTest::qWait(10);
  return done();
}

// Mounts happen in a child's own mount namespace, so the machine's table stays as it is; the
// watch reads that child's table.
TEST(MountWatchTest, AMountInTheWatchedTableIsSeenWithoutATimer) {
  testing::TempDir dir;
  const std::string point = dir.path() + "/point";
  std::filesystem::create_directory(point);
  QProcess child;
  child.start(QStringLiteral("unshare"),
              {"-m", "--propagation", "private", "sh", "-c",
               "echo ready; read go; mount -t tmpfs korvisto-test \"$0\" || exit 1; read end",
               QString::fromStdString(point)});
  if (!child.waitForReadyRead(10000) || !child.readLine().startsWith("ready")) {
    GTEST_SKIP() << "no mount namespace here: " << child.readAllStandardError().toStdString();
  }
  MountWatch watch(QStringLiteral("/proc/%1/mountinfo").arg(child.processId()));
  ASSERT_TRUE(watch.watching());
  int changes = 0;
  QObject::connect(&watch, &MountWatch::changed, [&] { ++changes; });
  // A table that did not change is not reported: a watch on readability, which a file always
  // has, would report it at every turn of the event loop.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 0);
  child.write("go\n");
  EXPECT_TRUE(WaitFor([&] { return changes > 0; }, 10000))
      << child.readAllStandardError().toStdString();
  child.write("end\n");
  child.closeWriteChannel();
  EXPECT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST(MountWatchTest, ATableThatCannotBeOpenedIsNotWatched) {
  MountWatch watch(QStringLiteral("/nonexistent/mountinfo"));
  EXPECT_FALSE(watch.watching());
}

class TargetArrivalWindowTest : public testing::WindowTest {
 protected:
  // The fake table: the watch opens it; the test says when it changed.
  std::string Table() const { return home_.home() + "/mountinfo"; }
};

TEST_F(TargetArrivalWindowTest, TheBackupStartsWhenTheMissingTargetComesAndOneIsDue) {
  struct Case {
    const char* name;
    const char* settings;  // added to [Einstellungenformular]
    int days_ago;          // of the last backup; the interval is 7 days
    bool there_at_start;   // the target folder exists when the watch starts
    bool backs_up;
  } cases[] = {
      {"comes, due", "", 10, false, true},
      {"comes, not due", "", 2, false, false},
      {"comes, setting off", "backuponconnect=0\n", 10, false, false},
      {"there all along", "", 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifier_ = testing::RecordingNotifier();
    std::string config = TreeConfig(2);
    config.replace(config.find("Sekunden=0\n"), 0, std::string("tage=7\n") + c.settings);
    const QDate last = QDate::currentDate().addDays(-c.days_ago);
    config += "[Backup]\nDatum=" + last.toString(Qt::ISODate).toStdString() + "\n";
    std::filesystem::remove_all(Backup());
    if (c.there_at_start) MakeDirs(Backup());
    testing::WriteFile(Table(), "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    Build(config);
    window_->WatchMounts(QString::fromStdString(Table()));
    ASSERT_TRUE(window_->mountWatch().watching());
    notifier_.shown.clear();

    // The drive is plugged in: its folder appears, and the table names the new mount.
    MakeDirs(Backup());
    testing::WriteFile(Table(),
                       "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "90 22 8:17 / " +
                           Backup() + " rw - vfat /dev/sdb1 rw\n");
    window_->mountWatch().TableChanged();

    EXPECT_EQ(std::filesystem::exists(BackedUp(0)), c.backs_up);
    EXPECT_EQ(std::filesystem::exists(BackedUp(1)), c.backs_up);
    std::vector<std::string> summaries;
    std::vector<uint32_t> ids;
    for (const auto& shown : notifier_.shown) {
      summaries.push_back(shown.notification.summary.toStdString());
      ids.push_back(shown.id);
    }
    if (c.backs_up) {
      // One notification: the announcement, then the run in its place.
      EXPECT_EQ(summaries,
                (std::vector<std::string>{"Backup starts", "Backup started", "Backup finished"}));
      EXPECT_EQ(ids, std::vector<uint32_t>(3, ids.front()));
      EXPECT_TRUE(notifier_.shown[0].notification.body.contains(QString::fromStdString(Backup())));
      // The date is stored and taken over: the drive coming again starts nothing.
      std::filesystem::remove_all(Backup());
      window_->mountWatch().TableChanged();
      MakeDirs(Backup());
      window_->mountWatch().TableChanged();
      EXPECT_FALSE(std::filesystem::exists(BackedUp(0)));
    } else {
      EXPECT_TRUE(summaries.empty()) << summaries.front();
    }
  }
}

// The drive that comes while a command runs starts nothing and announces nothing: that command
// may well be the backup onto it.
TEST_F(TargetArrivalWindowTest, TheDriveComingDuringARunStartsNoSecondOne) {
  std::string config = TreeConfig(2);
  config.replace(config.find("Sekunden=0\n"), 0, "tage=7\n");
  config +=
      "[Backup]\nDatum=" + QDate::currentDate().addDays(-10).toString(Qt::ISODate).toStdString() +
      "\n";
  std::filesystem::remove_all(Backup());
  testing::WriteFile(Table(), "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
  Build(config);
  window_->WatchMounts(QString::fromStdString(Table()));
  ASSERT_TRUE(window_->mountWatch().watching());
  // The folder is there before the table says so, and the user backs up onto it at once.
  MakeDirs(Backup());
  bool looked = false;
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind != RunEventKind::kRunStarted) return;
    testing::WriteFile(Table(),
                       "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "90 22 8:17 / " +
                           Backup() + " rw - vfat /dev/sdb1 rw\n");
    window_->mountWatch().TableChanged();
    looked = true;
  });
  notifier_.shown.clear();
  Action("Ausfuehrenbut1")->trigger();

  ASSERT_TRUE(looked);
  EXPECT_TRUE(std::filesystem::exists(BackedUp(1)));
  std::vector<std::string> summaries;
  for (const auto& shown : notifier_.shown) {
    summaries.push_back(shown.notification.summary.toStdString());
  }
  EXPECT_EQ(summaries, (std::vector<std::string>{"Backup started", "Backup finished"}));
}

}  // namespace
}  // namespace korvisto
