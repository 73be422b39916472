/*
 * Words a Caption in English. CaptionText picks by kind; where the wording depends on the run, a
 * helper picks again by RunKind. A finished run's text is built in three parts, the sentence, the
 * error note and the drive note, and the last two may be empty. Nothing is kept between calls.
 */
#include "core/scan/caption.h"

namespace korvisto {
namespace {

std::string SearchingText(RunKind run) {
  switch (run) {
    case RunKind::kBackup:
      return "Search for File to Backup";
    case RunKind::kRestore:
      return "Search for Files for Restore";
    case RunKind::kCompare:
      return "Search for Files for Compare";
    case RunKind::kClean:
      return "Search for Files for Clean/Delete";
  }
  return {};
}

// Both numbers are shown as given, with nothing added: count 3 and total 10 in a compare give
// "Compare File 3 of 10,".
std::string AtFileText(RunKind run, int32_t index, int32_t total) {
  const std::string of = std::to_string(index) + " of " + std::to_string(total);
  switch (run) {
    case RunKind::kBackup:
    case RunKind::kRestore:
      return "Copy File " + of;
    case RunKind::kCompare:
      return "Compare File " + of + ",";
    case RunKind::kClean:
      return "Examine file " + of + ".";
  }
  return {};
}

std::string FinishedText(const Caption& caption) {
  const std::string number = std::to_string(caption.count);
  switch (caption.run) {
    case RunKind::kBackup:
      return "Backup finished " + number + " files copied";
    case RunKind::kRestore:
      return "Restore finished " + number + " Files write back";
    case RunKind::kCompare:
      // "0 Files gave Errors" reads as a report of errors where the backup was found sound.
      return caption.count == 0 ? "Compare finished, no differences found"
                                : CompareSummaryText(caption.count);
    // The one finish text here that uses total: count 3 of total 10 gives "Cleaning finished 3 of
    // 10 files deleted".
    case RunKind::kClean:
      return "Cleaning finished " + number + " of " + std::to_string(caption.total) +
             " files deleted";
  }
  return {};
}

// "; " + DriveSummaryText of what a compare read from the drive, or "" for any other run.
std::string DriveNote(const RunTally& tally) {
  // Presence decides, not the amounts: a from_drive that is there with zero copies still gets its
  // note.
  if (!tally.from_drive) return {};
  return "; " + DriveSummaryText(tally.from_drive->copies, tally.from_drive->bytes);
}

}  // namespace

std::string CaptionText(const Caption& caption) {
  switch (caption.kind) {
    case Caption::Kind::kSearching:
      return SearchingText(caption.run);
    case Caption::Kind::kMaskScanned:
      return std::to_string(caption.count) + " files found.";
    case Caption::Kind::kFilesFound:
      return std::to_string(caption.count) + " Files found";
    case Caption::Kind::kAtFile:
      return AtFileText(caption.run, caption.count, caption.total);
    case Caption::Kind::kFinished:
      // Each note brings its own leading separator, so an empty one leaves no stray comma or
      // semicolon behind.
      return FinishedText(caption) + ErrorsNote(caption.tally) + DriveNote(caption.tally);
    case Caption::Kind::kNothingCompared:
      return "Nothing compared: the target folder is missing";
  }
  return {};
}

std::string ErrorsNote(const RunTally& tally) {
  if (tally.errors == 0) return {};
  const std::string note = ", " + std::to_string(tally.errors) + " errors (see the messages)";
  // not_stored counts only once errors is above 0, as those names are among the errors: 3 errors,
  // 1 of them not stored, give ", 3 errors (see the messages), " and then NotStoredText(1).
  return tally.not_stored == 0 ? note : note + ", " + NotStoredText(tally.not_stored);
}

}  // namespace korvisto
