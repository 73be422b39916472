/*
 * Runs the notifier against a session bus started for the test, with a recording service in place
 * of the desktop's. Notifier and service have separate connections but share the test's thread, so
 * the tests process events while they wait for calls and answers. They cover replacing a
 * notification by its id, a bus without the service, and no bus at all; in the last two the
 * notifications must reach the fallback.
 */
#include "gui/dbus_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace korvisto {
namespace {

using gui::Notification;

// A session bus of the test's own: a dbus-daemon started for it and ended with it.
class PrivateBus {
 public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Each early return leaves address_ empty, which started() reports and SetUp() turns into a
    // skipped test.
    if (daemon.isEmpty()) return;
    daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted()) return;
    // A read may bring only part of the address, so this waits for a whole line, or until waiting
    // fails.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead()) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps connections by name for the whole process, so without this a later test could get
    // the old "korvisto-test-0" back.
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished();
  }

  bool started() const { return !address_.isEmpty(); }

  // A new connection to the bus.
  QDBusConnection Connect() {
    const QString name = QStringLiteral("korvisto-test-%1").arg(connections_.size());
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

// The notification service as a desktop runs it, recording each call.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString app_name;
    uint replaces_id;
    QString summary;
    QString body;
    int urgency;
  };
  std::vector<Call> calls;

 public slots:
  uint Notify(const QString& app_name, uint replaces_id, const QString& /*app_icon*/,
              const QString& summary, const QString& body, const QStringList& /*actions*/,
              const QVariantMap& hints, int /*expire_timeout*/) {
    // The call is counted before the id is formed, so the first one gets 40 + 1 = 41; a replacing
    // call gets its own id back. An urgency of -1 means that the hint was missing.
    calls.push_back(
        {app_name, replaces_id, summary, body, hints.value(QStringLiteral("urgency"), -1).toInt()});
    // Ids of its own, unlike the notifier's.
    return replaces_id != 0 ? replaces_id : 40 + static_cast<uint>(calls.size());
  }
};

bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QTest::qWait(10);
  return done();
}

class DBusNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus_.started()) GTEST_SKIP() << "no dbus-daemon to start a session bus with";
  }

  // Offers the service on the bus.
  void StartService() {
    QDBusConnection service = bus_.Connect();
    // The object comes before the name, because calls can arrive once the name is on the bus. The
    // connection stays open when this local handle goes, as Qt holds it by name.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service_,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }

  PrivateBus bus_;
  FakeNotificationService service_;
  std::vector<Notification> fallen_;  // what reached the fallback
};

TEST_F(DBusNotifierTest, ANotificationReplacesTheOneItNamesInPlace) {
  StartService();
  gui::DBusNotifier notifier(bus_.Connect());
  notifier.SetFallback([this](const Notification& n) { fallen_.push_back(n); });

  // Show() returns an id of the notifier before the service has answered; when the next call names
  // it, the notifier has to send the service's own id, 41, in its place.
  const uint32_t run = notifier.Show({"Backup started", "2 files to go through"});
  // Sent before the service has answered the first: it follows the answer.
  EXPECT_EQ(notifier.Show({"Backup finished", "2 files copied (2 bytes)"}, run), run);
  ASSERT_TRUE(WaitFor([&] { return service_.calls.size() == 2; }));
  const uint32_t errors =
      notifier.Show({"Backup ended with errors", "Errors: 1.", Notification::Urgency::kCritical});
  EXPECT_NE(errors, run);
  ASSERT_TRUE(WaitFor([&] { return service_.calls.size() == 3; }));

  const auto& calls = service_.calls;
  EXPECT_EQ(calls[0].app_name, "Korvisto");
  EXPECT_EQ(calls[0].replaces_id, 0u);
  EXPECT_EQ(calls[0].summary, "Backup started");
  EXPECT_EQ(calls[0].urgency, 1);
  EXPECT_EQ(calls[1].replaces_id, 41u) << "the service's id of the first";
  EXPECT_EQ(calls[1].summary, "Backup finished");
  EXPECT_EQ(calls[1].body, "2 files copied (2 bytes)");
  EXPECT_EQ(calls[2].replaces_id, 0u);
  EXPECT_EQ(calls[2].urgency, 2);
  EXPECT_TRUE(fallen_.empty());
}

TEST_F(DBusNotifierTest, WithoutTheServiceNotificationsGoToTheFallback) {
  gui::DBusNotifier notifier(bus_.Connect());
  notifier.SetFallback([this](const Notification& n) { fallen_.push_back(n); });
  const uint32_t run = notifier.Show({"Backup started", "2 files to go through"});
  notifier.Show({"Backup finished", "2 files copied"}, run);
  // The bus itself works, so the missing service only shows in an error answer, and that takes
  // events to arrive.
  ASSERT_TRUE(WaitFor([&] { return !fallen_.empty(); }));
  notifier.Show({"Restore started", "1 files to go through"});
  ASSERT_TRUE(WaitFor([&] { return fallen_.size() == 2; }));
  // The start had been replaced before the bus answered: only the latest text falls back.
  EXPECT_EQ(fallen_[0].summary, "Backup finished");
  EXPECT_EQ(fallen_[1].summary, "Restore started");
}

TEST(DBusNotifierWithoutBusTest, NotificationsGoToTheFallbackAtOnce) {
  // No connection has this name, so the object is not connected, and Show() has to call the
  // fallback before it returns: no events are processed here. Without the fixture the test runs
  // even where dbus-daemon is not installed.
  gui::DBusNotifier notifier(QDBusConnection(QStringLiteral("korvisto-not-connected")));
  std::vector<Notification> fallen;
  notifier.SetFallback([&](const Notification& n) { fallen.push_back(n); });
  notifier.Show({"No backup yet", "Korvisto has not made a backup yet."});
  ASSERT_EQ(fallen.size(), 1u);
  EXPECT_EQ(fallen[0].body, "Korvisto has not made a backup yet.");
}

}  // namespace
}  // namespace korvisto

#include "dbus_notifier_test.moc"
