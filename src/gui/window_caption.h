// The commands' status captions (Caption) in the window's words, in the user's language: the
// program's own English words (CaptionText) with "1 file" for one file, and a finished run's
// errors as a count only, since the failures panel shows them with their reasons and a way to
// the whole log. The run log and the command line keep CaptionText.
#pragma once

#include <QString>

#include "core/config/automatic_mode.h"
#include "core/scan/caption.h"

namespace korvisto::gui {

// "Copy File 3 of 40", "Backup finished 3 files copied, 2 errors" and the like; a compare that
// read the copies from the drive adds what it read there: "; 3 copies (2.0 KiB) read from the
// drive".
QString WindowCaption(const Caption& caption);

// The status line that the automatic mode's `plan` (kBackup or kClose) shows at start: "Backup
// starts at 10:15:00", or "Korvisto closes at 10:15:00", a carriage return, "Next Backup at
// 20.12.2026".
QString PlanCaption(const AutomaticPlan& plan);

// The tray's tooltip for that plan: "Backup started at 10:15:00", or PlanCaption.
QString PlanToolTip(const AutomaticPlan& plan);

}  // namespace korvisto::gui
