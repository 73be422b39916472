// What scans and runs report: typed events, and the one place that turns them into run-log
// lines. Front ends count, summarise and notify from the events, never from the log's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/locale_formats.h"
#include "core/platform/failure.h"

namespace korvisto {

enum class RunKind { kBackup, kRestore, kCompare, kClean };

enum class RunEventKind {
  kBackupSearch,      // a backup scan of one job row begins: path = folder, text = masks
  kRestoreSearch,     // a scan of the backup begins: path = the folder scanned, text = the
                      // moment of the past state it restores (MomentText), "" for now
  kFilesFound,        // a mask was scanned: count = the catalogue's running count
  kTargetTraits,      // a command probed the backup's file system: path = the target folder,
                      // text = what it cannot hold (DescribeLimits), "" for nothing
  kCopyThreads,       // a run makes its copies on count threads: text = why so many
  kFolderRefused,     // a job folder is no absolute path and was not scanned: path = the cell
  kFolderNotFound,    // the folder a scan starts from does not exist: path
  kFolderUnreadable,  // a folder could not be listed: path, reason
  kLinkPassedOver,    // a scan of the backup, or a compare, passed over a link: path
  kTargetPassedOver,  // a backup scan did not enter the target folder found inside it: path
  kLinkToOwnFolder,   // a backup scan passed over the link path to the folder other, walked
                      // at its own path
  kReservedName,      // a backup scan passed over a file with a temporary copy's name: path
  kNameNotStored,     // a backup scan left out the file or folder path, whose name the target
                      // cannot store: other = the source whose name it shares there, as the
                      // target does not tell case apart; "" for a name the target refuses,
                      // reason = why
  kUnreadableName,    // a scan of the backup passed over an entry whose name the backup stores
                      // for no source name (stored_names.h): path, its last name as stored
  kLinkNotFollowed,   // a backup scan as root did not follow the link path: reason
  kCleanGuarded,      // clean deletes nothing below other: its source folder path is missing
                      // (reason ENOENT), cannot be read (reason), or holds no file (no reason)
  kRunStarted,        // a run loop begins
  kCopied,            // a file was written where none was: path = read, other = written
  kReplaced,          // a file was written over an existing one: path = read, other = replaced
  kDeleted,           // clean deleted path
  kAttributesSet,     // the copy other got the permission bits (and owner) of path
  kVersionKept,       // the backup file path, about to be replaced or deleted, was kept as other
  kVersionsPruned,    // the run folder path of the versions folder was old enough to be deleted
  kDifferentLength,   // compare: path (size) and other (other_size) differ in length
  kDifferentDate,     // compare: path (time) and other (other_time) differ in time
  kDifferentContent,  // compare: the digests of path and other differ
  kError,             // the step for path (and other, where it has one) failed: reason
  kOwnerNotKept,      // once per run: the target refused owners: path = the folder, reason
  kModeNotKept,       // once per run: the target refused permission bits: path, reason
  kTimesNotKept,      // once per run: the target refused times: path, reason
  kLinksNotKept,      // once per run: the target holds no symbolic links: path, reason
  kHardLinksNotKept,  // once per run: the target holds no hard links: path, reason
  kDifferentLink,     // compare: the link path leads elsewhere (text) than other, or other is
                      // no link
  kTargetGivenUp,     // a run stops trying files: the target folder path is read-only or
                      // full (reason)
  kRunFinished,       // the run loop reached the end: count = ResultCount
  kCompareSummary,    // after a compare's finish: count = files that gave errors
  kDriveSummary,      // after that, when the compare read the copies from the drive: count =
                      // the copies read there, size = their bytes
  kRunStopped,        // the run loop stopped on AbortRun: count = ResultCount
  kNotStoredSummary,  // after a run's finish or stop, when names were not stored: count =
                      // RunTally::not_stored
};

struct RunEvent {
  RunEventKind kind;
  RunKind run = RunKind::kBackup;
  std::string path{};   // the file read: a source, or a backup file in restore and clean
  std::string other{};  // the file written or compared against; "" where there is none
  std::string text{};   // the masks of a backup search, the moment of a restore's search
  int64_t size = 0;     // length of path (bytes copied for kCopied and kReplaced)
  int64_t other_size = 0;
  TDateTime time = 0;  // last-write time of path
  TDateTime other_time = 0;
  int32_t count = 0;
  std::optional<Failure> reason{};  // why a step failed or a folder could not be read
};

// The run-log line of `event`, time-stamped with `now` where the log's line carries a stamp;
// paths and masks appear escaped (EscapeName), so every event is one line of valid UTF-8. A
// reason follows in parentheses: the system's error text, or the program's own words.
std::string FormatLogLine(const RunEvent& event, TDateTime now, const Locale& locale);

// Whether an event of `kind` tells of a failure: a step that failed, a folder that a scan
// could not walk (refused, not found, unreadable), a name that the target cannot store, or an
// entry of the backup whose name stands for no source name.
bool IsFailure(RunEventKind kind);

// What a command did, counted from its events.
// What a compare read from the drive: the copies, and their bytes.
struct DriveReads {
  int32_t copies = 0;
  int64_t bytes = 0;
  bool operator==(const DriveReads&) const = default;
};

struct RunTally {
  int32_t copied = 0;  // kCopied and kReplaced
  int64_t bytes_copied = 0;
  int32_t deleted = 0;
  int32_t differences = 0;  // the four compare kinds, and a compare's link in a copy's place
  int32_t errors = 0;       // failed steps, folders that could not be scanned, names not stored
  // Of the errors, the files and folders left out as the target cannot store their names
  // (kNameNotStored, and kError for a name too long once stored: kStoredNameTooLong): no later
  // run can store them either.
  int32_t not_stored = 0;
  // What a compare that verified the drive read there (kDriveSummary); none for any other run.
  std::optional<DriveReads> from_drive{};

  void Count(const RunEvent& event);
};

// The stop line of a run of kind `run` that stopped with `count` as its ResultCount, without its
// time stamp: "Backup stopped, 3 Files copied".
std::string StopText(RunKind run, int32_t count);

// The line after a run's finish when names were not stored: "2 names cannot be stored on this
// target".
std::string NotStoredText(int32_t count);

// What a compare found, in its summary line: "3 Files gave Errors".
std::string CompareSummaryText(int32_t count);

// What a compare read from the drive, in its summary line: "3 copies (100005 Bytes) read from
// the drive".
std::string DriveSummaryText(int32_t copies, int64_t bytes);

}  // namespace korvisto
