// Notifications through the desktop's notification service (org.freedesktop.Notifications on the
// session bus). A notification that replaces an earlier one is sent with that one's replaces_id,
// so a run shows as one notification that changes. The calls do not wait: an answer is handled
// when the event loop runs, and a change made while the service has not yet answered is sent
// once it has.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <unordered_map>

#include "gui/notifier.h"

class QDBusPendingCallWatcher;

namespace korvisto::gui {

class DBusNotifier : public QObject, public Notifier {
 public:
  // Talks to the service on `bus`. Without a connection, or when the service does not answer a
  // call, the notification goes to the fallback.
  explicit DBusNotifier(QDBusConnection bus, QObject* parent = nullptr);

  uint32_t Show(const Notification& notification, uint32_t replaces = 0) override;
  void SetFallback(Fallback fallback) override { fallback_ = std::move(fallback); }

 private:
  struct Shown {
    Notification latest;
    uint32_t service_id = 0;  // the service's id for it; 0 before its first answer
    bool sending = false;     // a call is waiting for its answer
    bool changed = false;     // `latest` changed while it was waiting
  };

  void Send(uint32_t id);
  void Answered(uint32_t id, QDBusPendingCallWatcher& call);
  void Fall(const Notification& notification) const;

  QDBusConnection bus_;
  Fallback fallback_;
  std::unordered_map<uint32_t, Shown> shown_;
  uint32_t last_id_ = 0;
};

}  // namespace korvisto::gui
