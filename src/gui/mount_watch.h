// Watches a mount table for changes without a timer. The kernel marks an open /proc/self/mountinfo
// with an exceptional condition (POLLPRI) whenever a file system is mounted or unmounted in the
// process's namespace; the watch waits for that in the event loop.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace korvisto::gui {

// The mount table of this process.
inline constexpr const char* kMountTable = "/proc/self/mountinfo";

class MountWatch : public QObject {
  Q_OBJECT

 public:
  // Opens `table` and watches it from now on. A table that cannot be opened is not watched
  // (watching() is false) and nothing is reported: without a table there is no arrival to see.
  explicit MountWatch(const QString& table, QObject* parent = nullptr);
  ~MountWatch() override;
  MountWatch(const MountWatch&) = delete;
  MountWatch& operator=(const MountWatch&) = delete;

  bool watching() const { return notifier_ != nullptr; }

  // What the kernel's mark leads to: emits changed(). Public so that a test on a plain file,
  // which the kernel never marks, can say the table changed.
  void TableChanged();

 signals:
  void changed();

 private:
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvisto::gui
