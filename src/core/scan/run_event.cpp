/*
 * Words each run event as one log line and adds the same events up into a tally. FormatLogLine
 * escapes the event's names first, then picks the wording by kind; start, finish, stop and error
 * lines come from helpers that choose again by the kind of run. Lines that mark a phase of a run
 * mostly carry a time stamp, lines about single files do not. RunTally::Count reads the events
 * themselves and never the text, so a changed wording leaves the numbers as they are.
 */
#include "core/scan/run_event.h"

#include <cerrno>

#include "core/base/text_encoding.h"

namespace korvisto {
namespace {

constexpr const char* kArrow = " → ";

// The caller hands in the moment, so no clock is read here and the same event with the same `now`
// and locale gives the same line.
std::string Stamped(TDateTime now, const Locale& locale, const std::string& text) {
  return DateTimeToStr(now, locale) + ": " + text;
}

// A compare leaves event.count out of its finish line: the number follows in a line of its own,
// from kCompareSummary.
std::string FinishLine(const RunEvent& event) {
  const std::string count = std::to_string(event.count);
  switch (event.run) {
    case RunKind::kBackup:
      return "Backup finished " + count + " Files copied";
    case RunKind::kRestore:
      return "Restore finished " + count + " Files copied";
    case RunKind::kCompare:
      return "Finish Compare";
    case RunKind::kClean:
      return "Finish Delete/Clear Run " + count + " Files were deleted";
  }
  // Reached only by a value outside the enumerators, as each case returns. The switch has no
  // default, so a compiler that warns of unhandled enumerators points here when a kind of run is
  // added.
  return {};
}

}  // namespace

// Stands between two unnamed namespaces because the header declares it for callers elsewhere.
// Unlike FinishLine it names the count for a compare too, as the files that gave errors.
std::string StopText(RunKind run, int32_t stopped_count) {
  const std::string count = std::to_string(stopped_count);
  switch (run) {
    case RunKind::kBackup:
      return "Backup stopped, " + count + " Files copied";
    case RunKind::kRestore:
      return "Restore stopped, " + count + " Files copied";
    case RunKind::kCompare:
      return "Compare stopped, " + count + " Files gave Errors";
    case RunKind::kClean:
      return "Delete/Clear Run stopped, " + count + " Files were deleted";
  }
  return {};
}

namespace {

std::string StartLine(RunKind run) {
  switch (run) {
    case RunKind::kBackup:
      return "Start Backup";
    case RunKind::kRestore:
      return "Start Restore";
    case RunKind::kCompare:
      return "Start Compare";
    case RunKind::kClean:
      return "Start Delete/Clear Run";
  }
  return {};
}

// " (reason)", or "" for an event without one.
std::string Because(const RunEvent& event) {
  // The leading space is part of the result, so callers append it directly and a line without a
  // reason ends with no stray blank.
  return event.reason ? " (" + ReasonText(*event.reason) + ")" : std::string();
}

// Completes the sentence that kCleanGuarded begins, hence the leading spaces. With path /a, other
// /b and reason ENOENT the line reads "Nothing was deleted below /b: the source folder /a is
// missing". An event without a reason means that the folder was read and held no file, so that
// test comes before the reason is looked into.
std::string GuardReason(const RunEvent& event) {
  if (!event.reason) return " holds no file";
  if (*event.reason == Failure::System(ENOENT)) return " is missing";
  return " cannot be read" + Because(event);
}

// Picks the wording by the kind of run and by whether a second path exists. A failed compare of /a
// and /b gives "Could not Create Hash on: /a → /b", and any other run's failure "Error at: /a →
// /b", each followed by the reason.
std::string ErrorLine(const RunEvent& event) {
  // A compare's step that concerns no pair of files (its target's sync) fails as the others do.
  if (event.run == RunKind::kCompare && !event.other.empty()) {
    return "Could not Create Hash on: " + event.path + kArrow + event.other + Because(event);
  }
  // Without a second path the arrow is dropped too, or the line would point at nothing.
  if (event.other.empty()) return "Error at: " + event.path + Because(event);
  return "Error at: " + event.path + kArrow + event.other + Because(event);
}

}  // namespace

std::string FormatLogLine(const RunEvent& raw, TDateTime now, const Locale& locale) {
  // The copy is there to be changed: its three texts are escaped once here, and each branch and
  // helper below reads `event`, not `raw`. A new branch must do the same, or a line break in a
  // file name would split its log line.
  RunEvent event = raw;
  event.path = EscapeName(raw.path);
  event.other = EscapeName(raw.other);
  event.text = EscapeName(raw.text);
  switch (event.kind) {
    case RunEventKind::kBackupSearch:
      return Stamped(now, locale,
                     "Search files with Mask: " + event.text + " to Backup in " + event.path);
    case RunEventKind::kRestoreSearch:
      // An empty text stands for a restore of the present state, which needs no moment in the
      // line.
      return Stamped(now, locale,
                     "Search Files for Restore in " + event.path +
                         (event.text.empty() ? "" : " as it was at " + event.text));
    case RunEventKind::kFilesFound:
      return std::to_string(event.count) + " files found.";
    case RunEventKind::kFolderRefused:
      return Stamped(now, locale, "Folder is not an absolute path: " + event.path);
    case RunEventKind::kCleanGuarded:
      return Stamped(now, locale,
                     "Nothing was deleted below " + event.other + ": the source folder " +
                         event.path + GuardReason(event));
    case RunEventKind::kTargetTraits:
      return "Target file system: " + event.path +
             (event.text.empty() ? " holds every name and attribute" : " (" + event.text + ")");
    case RunEventKind::kCopyThreads:
      return "Copies made on " + std::to_string(event.count) +
             (event.count == 1 ? " thread" : " threads") + " (" + event.text + ")";
    case RunEventKind::kFolderNotFound:
      return "Folder not found: " + event.path;
    case RunEventKind::kFolderUnreadable:
      return "Cannot read folder: " + event.path + Because(event);
    case RunEventKind::kLinkPassedOver:
      return "Link in the backup passed over: " + event.path;
    case RunEventKind::kTargetPassedOver:
      return "Target folder passed over: " + event.path;
    case RunEventKind::kLinkToOwnFolder:
      return "Link passed over, its folder is backed up at its own path: " + event.path + kArrow +
             event.other;
    case RunEventKind::kReservedName:
      return "Passed over, the name is reserved for temporary copies: " + event.path;
    case RunEventKind::kNameNotStored:
      // Two causes share this kind, and `other` tells them apart. When it is set, two sources such
      // as /a/Readme and /a/README would land on one name; when it is empty, the target refuses
      // the name itself and the reason says why.
      if (!event.other.empty()) {
        return event.path + " and " + event.other +
               " differ only in case; this target does not tell them apart";
      }
      return "Cannot be stored on this target: " + event.path + Because(event);
    case RunEventKind::kUnreadableName:
      return "Passed over, the backup stores no file under this name: " + event.path;
    case RunEventKind::kLinkNotFollowed:
      return "Link not followed: " + event.path + Because(event);
    case RunEventKind::kOwnerNotKept:
      // A set-ID program runs with the rights of its file's owner or group, so with another owner
      // the bit would lend the wrong account's rights; the line therefore reports both losses
      // together.
      return "Owners could not be kept on this target: " + event.path + Because(event) +
             "; set-ID bits were left off";
    case RunEventKind::kModeNotKept:
      return "Permissions could not be kept on this target: " + event.path + Because(event);
    case RunEventKind::kTimesNotKept:
      return "Modification times could not be kept on this target: " + event.path + Because(event);
    case RunEventKind::kLinksNotKept:
      return "Symbolic links could not be kept on this target: " + event.path + Because(event) +
             "; what they lead to is copied";
    case RunEventKind::kHardLinksNotKept:
      return "Hard links could not be kept on this target: " + event.path + Because(event) +
             "; each name gets a copy of its own";
    case RunEventKind::kRunStarted:
      return Stamped(now, locale, StartLine(event.run));
    case RunEventKind::kCopied:
      return event.path + kArrow + event.other;
    case RunEventKind::kReplaced:
      // A restore names the replaced file first, as its log always has.
      return event.run == RunKind::kRestore ? event.other + kArrow + event.path
                                            : event.path + kArrow + event.other;
    case RunEventKind::kDeleted:
      return "Deleted: " + event.path;
    case RunEventKind::kAttributesSet:
      return "Permissions brought in line: " + event.path + kArrow + event.other;
    case RunEventKind::kVersionKept:
      return "Version kept: " + event.path + kArrow + event.other;
    case RunEventKind::kVersionsPruned:
      return Stamped(now, locale, "Old versions deleted: " + event.path);
    case RunEventKind::kDifferentLength:
      // For lengths 5 and 7 this gives "Different filelength at: /a (5 Bytes) and /b (7 Bytes)";
      // `size` belongs to `path`, `other_size` to `other`.
      return "Different filelength at: " + event.path + " (" + std::to_string(event.size) +
             " Bytes) and " + event.other + " (" + std::to_string(event.other_size) + " Bytes)";
    case RunEventKind::kDifferentDate:
      return "Different Filedate at: " + event.path + " (" + DateTimeToStr(event.time, locale) +
             ") and " + event.other + " (" + DateTimeToStr(event.other_time, locale) + ")";
    case RunEventKind::kDifferentContent:
      return "Different Hash-Code at: " + event.path + " und " + event.other;
    case RunEventKind::kDifferentLink:
      return "Different link at: " + event.path + " (" + event.text + ") and " + event.other;
    case RunEventKind::kError:
      return ErrorLine(event);
    case RunEventKind::kTargetGivenUp:
      return "No further files are tried, the target takes no more: " + event.path + Because(event);
    case RunEventKind::kRunFinished:
      return Stamped(now, locale, FinishLine(event));
    case RunEventKind::kCompareSummary:
      return CompareSummaryText(event.count);
    case RunEventKind::kDriveSummary:
      // This kind uses `size` for the bytes of all copies read, not for the length of one file.
      return DriveSummaryText(event.count, event.size);
    case RunEventKind::kRunStopped:
      // The stamp is added here and not in StopText, so that its text can also be shown without
      // one.
      return Stamped(now, locale, StopText(event.run, event.count));
    case RunEventKind::kNotStoredSummary:
      return NotStoredText(event.count);
  }
  return {};
}

std::string NotStoredText(int32_t count) {
  return std::to_string(count) + " names cannot be stored on this target";
}

std::string CompareSummaryText(int32_t count) {
  return std::to_string(count) + " Files gave Errors";
}

// Only a count of exactly 1 takes the singular: 1 and 5 give "1 copy (5 Bytes) read from the
// drive", while 0 gives "0 copies".
std::string DriveSummaryText(int32_t copies, int64_t bytes) {
  return std::to_string(copies) + (copies == 1 ? " copy (" : " copies (") + std::to_string(bytes) +
         " Bytes) read from the drive";
}

// Kinds that only tell of a limit or a choice, such as kOwnerNotKept, kLinkNotFollowed or
// kTargetGivenUp, are no failures here. RunTally::Count asks this function for the kinds it has no
// case for, so a kind added to this list is counted as an error there as well.
bool IsFailure(RunEventKind kind) {
  return kind == RunEventKind::kError || kind == RunEventKind::kFolderRefused ||
         kind == RunEventKind::kFolderNotFound || kind == RunEventKind::kFolderUnreadable ||
         kind == RunEventKind::kCleanGuarded || kind == RunEventKind::kNameNotStored ||
         kind == RunEventKind::kUnreadableName;
}

// Adds one event to the running totals and resets nothing, so each command needs a fresh tally,
// and handing in an event twice counts it twice.
void RunTally::Count(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::kCopied:
    case RunEventKind::kReplaced:
      ++copied;
      bytes_copied += event.size;
      break;
    case RunEventKind::kDeleted:
      ++deleted;
      break;
    case RunEventKind::kDriveSummary:
      // Assigned, not added: the event already carries the totals of the whole compare, so a later
      // one would replace an earlier one.
      from_drive = DriveReads{.copies = event.count, .bytes = event.size};
      break;
    case RunEventKind::kDifferentLength:
    case RunEventKind::kDifferentDate:
    case RunEventKind::kDifferentContent:
    case RunEventKind::kDifferentLink:
      ++differences;
      break;
    case RunEventKind::kLinkPassedOver:
      // Where a compare expects a copy, a link is a copy that the backup lacks.
      if (event.run == RunKind::kCompare) ++differences;
      break;
    case RunEventKind::kNameNotStored:
      // Both counters rise, since not_stored is a part of errors and not a number beside it. This
      // kind has its own case and so never reaches the default, which would count the error again.
      ++errors;
      ++not_stored;
      break;
    case RunEventKind::kError:
      ++errors;
      // A name too long once its refused characters have look-alikes can never be stored.
      if (event.reason && event.reason->kind == Failure::Kind::kStoredNameTooLong) ++not_stored;
      break;
    default:
      // Catches the failures without a case of their own: folders refused, not found or
      // unreadable, a guarded clean, and unreadable names. Other kinds change no number.
      if (IsFailure(event.kind)) ++errors;
      break;
  }
}

}  // namespace korvisto
