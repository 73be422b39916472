/*
 * Replays sequences of looks at a backup target and checks which of them ask for a backup. One
 * TargetArrival lives through a whole case and carries what it saw from look to look, so the order
 * of the entries matters. A backup is expected at the look that finds a target present which the
 * look before found missing, provided the setting is on and a backup is due.
 */
#include "core/config/target_arrival.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvisto {
namespace {

using Step = TargetArrival::Step;

TDateTime At(int year, int month, int day) {
  return EncodeDateTime({.year = year, .month = month, .day = day});
}

// A TDateTime counts days, so adding 0.5 makes this noon. With the interval of 7 days, a last
// backup on the 1st lies 14.5 days back and is due, while one on the 13th lies 2.5 days back and
// is not.
const TDateTime kNow = At(2026, 12, 15) + 0.5;

TEST(TargetArrival, BacksUpOnlyWhenTheSameMissingTargetComesAndABackupIsDue) {
  struct Seen {
    std::string target;
    bool present;
  };
  // seen and steps run in parallel, one expected step per look. A last_backup of 0 means none so
  // far and counts as due. /n/b found present after /m/b was missing is no arrival, since the
  // missing look was at another path.
  struct Case {
    const char* name;
    BackupOnConnect setting;
    TDateTime last_backup;  // interval 7 days
    std::vector<Seen> seen;
    std::vector<Step> steps;
  } cases[] = {
      {"missing, then there, due",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"/media/usb/b", false}, {"/media/usb/b", true}},
       {Step::kNothing, Step::kBackUp}},
      {"there from the start",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"/media/usb/b", true}, {"/media/usb/b", true}},
       {Step::kNothing, Step::kNothing}},
      {"there at the first look: no arrival seen",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"/media/usb/b", true}},
       {Step::kNothing}},
      {"comes, goes, comes again",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"/m/b", false}, {"/m/b", true}, {"/m/b", true}, {"/m/b", false}, {"/m/b", true}},
       {Step::kNothing, Step::kBackUp, Step::kNothing, Step::kNothing, Step::kBackUp}},
      {"comes, not due",
       BackupOnConnect::kOn,
       At(2026, 12, 13),
       {{"/m/b", false}, {"/m/b", true}},
       {Step::kNothing, Step::kNothing}},
      {"no backup yet",
       BackupOnConnect::kOn,
       0,
       {{"/m/b", false}, {"/m/b", true}},
       {Step::kNothing, Step::kBackUp}},
      {"setting off",
       BackupOnConnect::kOff,
       At(2026, 12, 1),
       {{"/m/b", false}, {"/m/b", true}},
       {Step::kNothing, Step::kNothing}},
      {"another target chosen meanwhile",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"/m/b", false}, {"/n/b", true}, {"/n/b", true}},
       {Step::kNothing, Step::kNothing, Step::kNothing}},
      {"no target",
       BackupOnConnect::kOn,
       At(2026, 12, 1),
       {{"", false}, {"", true}},
       {Step::kNothing, Step::kNothing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetArrival arrival;
    std::vector<Step> steps;
    for (const Seen& seen : c.seen) {
      steps.push_back(arrival.Look(c.setting, seen.target, seen.present, kNow, c.last_backup, 7));
    }
    EXPECT_EQ(steps, c.steps);
  }
}

}  // namespace
}  // namespace korvisto
