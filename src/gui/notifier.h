// Desktop notifications: what the program tells the user outside its window, where the window
// may be hidden in the tray or minimized.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvisto::gui {

struct Notification {
  enum class Urgency { kNormal, kCritical };

  QString summary;
  QString body;
  Urgency urgency = Urgency::kNormal;
};

class Notifier {
 public:
  using Fallback = std::function<void(const Notification& notification)>;

  virtual ~Notifier() = default;

  // Shows `notification` and returns the id that names it from now on (never 0). With
  // `replaces` the id of an earlier one, the notification takes that one's place where the
  // desktop can (else it is shown anew) and keeps its id.
  virtual uint32_t Show(const Notification& notification, uint32_t replaces = 0) = 0;

  // Where the desktop has no notification service, notifications go to `fallback` instead (an
  // empty function: nowhere).
  virtual void SetFallback(Fallback fallback) = 0;
};

}  // namespace korvisto::gui
