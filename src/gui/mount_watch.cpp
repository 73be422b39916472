#include "gui/mount_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace korvisto::gui {

MountWatch::MountWatch(const QString& table, QObject* parent) : QObject(parent) {
  fd_ = ::open(table.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  // The kernel compares the table's change count with the one it saw at the last poll of this
  // file, so the mark is reported once per change and nothing needs to be read to clear it.
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
  connect(notifier_, &QSocketNotifier::activated, this, &MountWatch::TableChanged);
}

MountWatch::~MountWatch() {
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void MountWatch::TableChanged() { emit changed(); }

}  // namespace korvisto::gui
