// A Notifier for tests: records every notification with the id it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/notifier.h"

namespace korvisto::testing {

class RecordingNotifier : public gui::Notifier {
 public:
  struct Shown {
    uint32_t id;
    uint32_t replaces;
    gui::Notification notification;
  };

  uint32_t Show(const gui::Notification& notification, uint32_t replaces) override {
    const uint32_t id = replaces != 0 ? replaces : ++last_id_;
    shown.push_back({id, replaces, notification});
    return id;
  }
  void SetFallback(Fallback new_fallback) override { fallback = std::move(new_fallback); }

  std::vector<Shown> shown;
  Fallback fallback;

 private:
  uint32_t last_id_ = 0;
};

}  // namespace korvisto::testing
