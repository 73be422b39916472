// The main window's part in telling the user what the program does and plans: the status line
// (the caption), the tray icon, the automatic mode's plan at start and how the window shows
// then, and the reminder of a backup long ago.
#include <QAction>
#include <QFont>
#include <QMenu>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSystemTrayIcon>
#include <algorithm>

#include "core/config/automatic_mode.h"
#include "core/platform/clock.h"
#include "gui/controls.h"
#include "gui/hint.h"
#include "gui/main_window.h"
#include "gui/settings_dialog.h"
#include "gui/window_caption.h"

namespace korvisto::gui {

QString CaptionLine(const QString& message) {
  static const QRegularExpression line_break(QStringLiteral("\\s*\r\\s*"));
  return QString(message).replace(line_break, QStringLiteral(" — "));
}

QString CutBetweenWords(const QString& text, qsizetype longest) {
  if (text.size() <= longest) return text;
  // The words that fit end before a blank within the room that "…" leaves.
  const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), longest - 1);
  QString head = (blank > 0 ? text.left(blank) : text.left(longest - 1)).trimmed();
  // "…, 1…" would tell a count without what it counts; "found,…" ends on a sign that leads on.
  static const QRegularExpression loose_end(QStringLiteral("(?:[\\s,;:—-]*\\s\\d+)*[\\s,;:—-]*$"));
  const QString shorter = QString(head).remove(loose_end);
  if (!shorter.isEmpty()) head = shorter;
  return head + QChar(0x2026);
}

QString TrayToolTip(const QString& caption) {
  // What the desktop shows of a longer tooltip is its own affair, and may cut a word.
  return CutBetweenWords(caption, 127);
}

qsizetype TitleRoom(int width) {
  return std::max((width - kTitleFrame) / kTitleCharWidth, kShortestTitle);
}

void KorvistoMainForm::StartAutomaticMode() {
  const AutomaticPlan plan =
      PlanAutomaticMode(Now(), Datum, settings_dialog_->Startminuten->ValueInt(),
                        settings_dialog_->Tage->ValueInt(), locale_);
  if (plan.action == AutomaticPlan::Action::kNone) return;
  const bool backup = plan.action == AutomaticPlan::Action::kBackup;
  // A tick that comes while a command runs is dropped.
  host_.StartTimer(plan.timer_ms, [this, backup] {
    if (running_) return;
    if (backup) {
      UnattendedBackup();
    } else {
      BeendenbutClick();
    }
  });
  const QString caption = CaptionLine(PlanCaption(plan));
  caption_ = caption;
  setWindowTitle(CutBetweenWords(caption_, TitleRoom(width())));
  if (tray_ != nullptr) {
    tray_->setToolTip(TrayToolTip(CaptionLine(PlanToolTip(plan))));
    start_view_ = StartView::kHidden;
  } else {
    // Without a tray a hidden window could not be brought back: it waits minimized, and the
    // desktop is told once what is planned, in the notification that the backup then takes over.
    start_view_ = StartView::kMinimized;
    run_notifications_.Announce({QStringLiteral("Korvisto"), caption});
  }
}

void KorvistoMainForm::BuildTray() {
  using W = KorvistoMainForm;
  tray_menu_ = new QMenu(this);
  tray_menu_->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* show = AddAction(tray_menu_, QStringLiteral("PopupHauptfensterzeigen1"),
                            tr("Show Application"), {}, &W::PopupHauptfensterzeigenClick);
  QFont bold = show->font();
  bold.setBold(true);
  show->setFont(bold);
  tray_menu_->setDefaultAction(show);
  AddAction(tray_menu_, QStringLiteral("PopupEinstellungen1"), tr("Settings"), {},
            &W::EinstellungenbutClick);
  run_actions_.push_back(AddAction(tray_menu_, QStringLiteral("PopupBackupstarten1"),
                                   tr("Start Backup"), {}, &W::AusfuehrenbutClick));
  run_actions_.push_back(AddAction(tray_menu_, QStringLiteral("PopupRestirestarten1"),
                                   tr("Start Restore"), {}, &W::RestorebutClick));
  run_actions_.push_back(AddAction(tray_menu_, QStringLiteral("PopupStartSelectiveRestore1"),
                                   tr("Start Selective Restore"), {}, &W::RestoreSelectedClick));
  run_actions_.push_back(AddAction(tray_menu_, QStringLiteral("PopupVergleichstarten1"),
                                   tr("Start Compare"), {}, &W::CompareClick));
  run_actions_.push_back(AddAction(tray_menu_, QStringLiteral("PopupStartCleanDelete1"),
                                   tr("Start Clean/Delete"), {}, &W::DeleteCleanClick));
  // Stop joins here once the run controls exist (BuildRunControls).
  AddAction(tray_menu_, QStringLiteral("PopupVersions1"), tr("Versions…"), {}, &W::VersionsClick);
  AddAction(tray_menu_, QStringLiteral("PopupMeldungen1"), tr("Show Messages"), {},
            &W::MeldungenbutClick);
  AddAction(tray_menu_, QStringLiteral("PopupHelp1"), tr("Help"), {}, &W::HelpbutClick);
  AddAction(tray_menu_, QStringLiteral("PopupBeenden1"), tr("Close"), {}, &W::BeendenbutClick);
  for (QAction* run : run_actions_) run->setProperty("available", run->isEnabled());

  const bool available = tray_use_ == SystemTray::kDetect ? QSystemTrayIcon::isSystemTrayAvailable()
                                                          : tray_use_ == SystemTray::kPresent;
  if (!available) return;
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setObjectName(QStringLiteral("KorvistoTrayIcon"));
  tray_->setContextMenu(tray_menu_);
  tray_->setToolTip(QStringLiteral("Korvisto"));
  tray_->show();
  notifier_.SetFallback([this](const Notification& notification) {
    tray_->showMessage(notification.summary, notification.body,
                       notification.urgency == Notification::Urgency::kCritical
                           ? QSystemTrayIcon::Warning
                           : QSystemTrayIcon::Information);
  });
}

void KorvistoMainForm::SetCaption(const QString& Nachricht) {
  caption_ = CaptionLine(Nachricht);
  setWindowTitle(CutBetweenWords(caption_, TitleRoom(width())));
  SetHint(*this, QStringLiteral("Korvisto|") + caption_);
  if (tray_ != nullptr) tray_->setToolTip(TrayToolTip(caption_));
}

void KorvistoMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  setWindowTitle(CutBetweenWords(caption_, TitleRoom(width())));
  FitRunBar();
}

void KorvistoMainForm::ShowAtStart() {
  switch (start_view_) {
    case StartView::kNormal:
      show();
      return;
    case StartView::kMinimized:
      showMinimized();
      return;
    // Nothing is shown here; the tray menu's Show Application brings the window up through
    // PopupHauptfensterzeigenClick.
    case StartView::kHidden:
      return;
  }
}

void KorvistoMainForm::RemindOfOldBackup() {
  // An empty result means that there is nothing to remind of, and the desktop is left alone.
  if (const std::optional<Notification> reminder =
          OldBackupReminder(Now(), Datum, settings_dialog_->Tage->ValueInt(), locale_)) {
    notifier_.Show(*reminder);
  }
}

}  // namespace korvisto::gui
