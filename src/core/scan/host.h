// What the engine and the commands need from the front end that runs them: the window program
// implements it over its main window, the command-line program over a terminal.
#pragma once

#include <functional>
#include <string>

#include "core/scan/caption.h"

namespace korvisto {

// Which of a run's folders a question or a refusal is about.
enum class HeldFolder { kTarget, kVersions };

// The question that a run's folder `folder` asks when it does not exist yet below a mounted
// folder: "The target folder %s does not exist yet. Create it?" ("versions folder" for
// kVersions).
inline std::string NewFolderQuestion(const std::string& folder, HeldFolder which) {
  return std::string("The ") + (which == HeldFolder::kTarget ? "target" : "versions") + " folder " +
         folder + " does not exist yet. Create it?";
}

// Why a run stops when the drive of its folder `folder` is not mounted.
inline std::string DriveNotMountedText(const std::string& folder) {
  return "The drive of " + folder + " is not mounted.";
}

// The first line of the question that a run's folder `folder` on a drive that is not mounted
// asks: "Drive %s is not connected.".
inline std::string MissingDriveLine(const std::string& folder) {
  return "Drive " + folder + " is not connected.";
}

// The second line of that question: the choice it offers.
inline constexpr const char* kMissingDriveChoice =
    "Connect and Press Ok to Continue or Abort to Stop";

// The whole question as one text: MissingDriveLine, "\r", kMissingDriveChoice.
inline std::string MissingDriveQuestion(const std::string& folder) {
  return MissingDriveLine(folder) + "\r" + kMissingDriveChoice;
}

class Host {
 public:
  virtual ~Host() = default;

  // Shows what the command does (the main window's status line), worded as the host words it.
  virtual void SetCaption(const Caption& caption) = 0;

  // Handles pending user input and due timer ticks, and returns when none is left.
  virtual void ProcessMessages() = 0;

  // The drive of the run's folder `folder` is not mounted: asks the user to connect it
  // (MissingDriveQuestion); true for OK, after which the command looks again, false for Abort.
  // A host that cannot ask says DriveNotMountedText and returns false: a run must not go on
  // unasked onto the disk beneath the mount point.
  virtual bool ConfirmMissingDrive(const std::string& folder) = 0;

  // The run's folder `folder` does not exist yet below a mounted folder: asks whether to create
  // it (NewFolderQuestion); true for Yes.
  virtual bool ConfirmNewFolder(const std::string& folder, HeldFolder which) = 0;

  // Reports why a command cannot start.
  virtual void ShowError(const std::string& text) = 0;

  // The main window's one timer: from now on `tick` runs every `interval_ms` whenever messages
  // are processed, in place of any earlier handler, until StopTimer.
  virtual void StartTimer(int interval_ms, std::function<void()> tick) = 0;
  virtual void StopTimer() = 0;

  // Shows that a command is busy (the hourglass cursor), or no longer.
  virtual void SetBusy(bool busy) = 0;

  // Closes the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
};

}  // namespace korvisto
