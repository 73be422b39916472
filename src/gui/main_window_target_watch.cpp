// The main window's watch for the target's drive: while the program runs (in the tray, minimized
// or open), a backup that is due starts when the drive of the target folder is connected.
#include "core/platform/clock.h"
#include "core/platform/process_priority.h"
#include "core/runs/folder_presence.h"
#include "gui/main_window.h"
#include "gui/mount_watch.h"
#include "gui/text.h"

namespace korvisto::gui {

void KorvistoMainForm::WatchMounts(const QString& table) {
  delete mount_watch_;
  mount_watch_ = new MountWatch(table, this);
  connect(mount_watch_, &MountWatch::changed, this, &KorvistoMainForm::LookAtTarget);
  LookAtTarget();
}

void KorvistoMainForm::LookAtTarget() {
  const std::string& target = jobs_.Zielverzeichnis;
  // A folder left on an empty mount point is no drive that came: it is judged as a run judges it.
  const bool present =
      JudgeFolder(target, LoadDriveFacts(paths_.ConfigFileName)) == FolderPresence::kThere;
  const TargetArrival::Step step =
      arrival_.Look(settings_.Backuponconnect ? BackupOnConnect::kOn : BackupOnConnect::kOff,
                    target, present, Now(), Datum, settings_.Tage);
  // Dropped while a command runs, as a tick of the automatic mode is: that command may well be
  // the backup itself.
  if (step != TargetArrival::Step::kBackUp || running_) return;
  run_notifications_.Announce(
      {tr("Backup starts"), tr("The target folder %1 is connected.").arg(FromStd(target))});
  UnattendedBackup();
}

void KorvistoMainForm::UnattendedBackup() {
  // Nobody waits for this backup: it leaves the machine to the user's programs.
  const ScopedRunPriority priority(settings_.Lowpriority ? RunPriority::kLow
                                                         : RunPriority::kNormal);
  AusfuehrenbutClick();
}

}  // namespace korvisto::gui
