/*
 * Shows notifications by asynchronous Notify calls, with at most one call per notification under
 * way. Show() records the newest content and calls Send() unless an answer is pending; Answered()
 * then stores the service's id and sends again if the content changed meanwhile. The ids handed to
 * callers are the notifier's own, because the service's id is known only after its answer.
 */
#include "gui/dbus_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace korvisto::gui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A service that has not answered by then is taken as missing.
constexpr int kAnswerTimeoutMs = 5000;

// The urgency levels of the notification protocol.
uchar UrgencyLevel(Notification::Urgency urgency) {
  return urgency == Notification::Urgency::kCritical ? 2 : 1;
}

}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

uint32_t DBusNotifier::Show(const Notification& notification, uint32_t replaces) {
  // An unknown id, 0 included, starts a new notification. Own ids count from 1, which leaves 0
  // free to mean none.
  const uint32_t id = shown_.contains(replaces) ? replaces : ++last_id_;
  Shown& shown = shown_[id];
  shown.latest = notification;
  if (shown.sending) {
    // With A under way, showing B and then C sends just C after the answer: `latest` is
    // overwritten, not queued.
    shown.changed = true;
  } else {
    Send(id);
  }
  return id;
}

void DBusNotifier::Send(uint32_t id) {
  Shown& shown = shown_[id];
  if (!bus_.isConnected()) {
    Fall(shown.latest);
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const QVariantMap hints = {
      {QStringLiteral("urgency"), QVariant::fromValue(UrgencyLevel(shown.latest.urgency))},
      {QStringLiteral("desktop-entry"), QStringLiteral("korvisto")}};
  // A service id of 0 asks for a new notification, and -1 leaves the display time to the service.
  call << QStringLiteral("Korvisto") << shown.service_id << QStringLiteral("korvisto")
       << shown.latest.summary << shown.latest.body << QStringList() << hints << qint32(-1);
  shown.sending = true;
  shown.changed = false;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, id](QDBusPendingCallWatcher* answered) {
            Answered(id, *answered);
            answered->deleteLater();
          });
}

void DBusNotifier::Answered(uint32_t id, QDBusPendingCallWatcher& call) {
  Shown& shown = shown_[id];
  shown.sending = false;
  const QDBusPendingReply<uint> reply = call;
  if (reply.isError()) {
    // The latest text only: a change made meanwhile has replaced what was sent.
    Fall(shown.latest);
    return;
  }
  // Stored before sending again, or the second call would carry the old id, at first 0, and open
  // another notification.
  shown.service_id = reply.value();
  if (shown.changed) Send(id);
}

void DBusNotifier::Fall(const Notification& notification) const {
  if (fallback_) fallback_(notification);
}

}  // namespace korvisto::gui
