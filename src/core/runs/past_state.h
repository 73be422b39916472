// The state of a source file or folder at a past moment, as the backup held it then: which file
// stood at each path, and where its content lies now (the mirror's copy, or a version kept in a
// run folder of the versions folder, version_keeping.h), told by the run folders and the times of
// the copies alone.
//
// The rule. The mirror changes only in runs (a backup, a clean, a version put back), one at a
// time, and a run that replaces or deletes a copy keeps it first in its run folder, named after
// the run's start (its stamp). So the copies that a path has had in the mirror since the oldest
// run folder are its versions in the run folders, in their order, and then the mirror's copy. Each
// stood in the mirror from its backup until the run that keeps it took it out:
//
// - Backed up: when the file system gave the copy birth (statx's birth time), where it records
//   births: every copy into the mirror makes a new file, and a version kept as a second name or
//   by a rename is that file still. A version born at or after its run's stamp was copied into
//   the versions folder (on another file system) and has its modification time instead, as has
//   every copy where no birth is recorded. A modification time is never later than the backup,
//   but may be much earlier: a file put into a source folder with an old time (cp -p, an archive
//   unpacked) and first backed up after the moment then counts as there at the moment.
// - Taken out: when the version's status last changed (keeping it as a second name, by a rename
//   or as a copy changes it, and so does taking its name from the mirror), where that lies at or
//   after its run's stamp and before the next run folder's stamp, as a run ends before the next
//   one starts. Otherwise just after its run's stamp: it still stood then, and cannot have been
//   taken out before. The mirror's copy is not taken out.
//
// At the moment T the path held the first of its copies that was taken out after T, provided that
// copy was backed up at or before T; otherwise it held nothing: it was made, or made again after a
// deletion, after T, or had been deleted before T. Within a run (T after its start, before it
// took a copy out) this gives each path its copy from before the run or from after it, whichever
// stood at T. Only the run folder last started before T and those from T on can hold that copy, as
// the copies of older ones were taken out before the next run folder's stamp.
//
// What the rule cannot know: times that the file system did not give the copies when the program
// made them. A backup and versions folder copied to another drive by a tool that makes new files
// (cp -a, rsync) have their births and status changes at that copy, so that a moment before it
// shows the files that no version replaced since as not there yet. Moments are taken to the
// second, as run stamps are.
//
// The oldest moment that can be told is the stamp of the oldest run folder: pruning (versions.h)
// deletes only run folders older than those it keeps, so from that stamp on every run that took
// a copy out still keeps it, while of an earlier moment a pruned run may have taken the copy.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/stored_names.h"
#include "core/platform/failure.h"
#include "core/platform/file_system.h"
#include "core/runs/version_restore.h"

namespace korvisto {

// One file of a past state.
struct PastFile {
  // Its path below the state's place: "" for the place itself, else "/" and names
  // ("/sub/a.txt"), by source names.
  std::string path;
  std::string stamp;  // the run folder whose version holds its content now; "" for the mirror
  EntryKind kind = EntryKind::kFile;  // kFile, or kLink for a symbolic link kept as one
  int64_t size = 0;
  timespec modified{};
  TDateTime backed_up = 0;  // when it was backed up, as the rule takes it
};

enum class StateOutcome {
  kTold,          // the state at the moment is told
  kNoHistory,     // the versions folder holds no run folder (or cannot be read): nothing told
  kBeforeOldest,  // the moment lies before the oldest run folder's stamp: nothing told
};

// A folder or entry that could not be read: the state lacks what lies there.
struct UnreadPlace {
  std::string path;  // by source names
  Failure reason;
};

// The state of places.source (a file or a folder; the whole backup for an empty source and
// below_target) at `moment`.
struct PastState {
  VersionPlaces places;
  TDateTime moment = 0;
  StateOutcome outcome = StateOutcome::kNoHistory;
  TDateTime oldest = 0;  // the oldest run folder's stamp; with kNoHistory 0
  // What stood at the moment, folder by folder as a tree shows them: in each folder its files by
  // name, then each of its folders (depth first) by name.
  std::vector<PastFile> files;
  // In the same order, the files that the mirror or a version holds which were backed up after
  // the moment, and that the rule takes for not there yet then.
  std::vector<PastFile> later;
  std::vector<UnreadPlace> unread;
  StoredTree mirror_names;   // the target folder, with how it stores names
  StoredTree version_names;  // the versions folder, with how it stores names

  // The source file that `file` stands for: places.source followed by its path.
  std::string Source(const PastFile& file) const { return places.source + file.path; }
  // Where the mirror holds, or held, `file`: TARGET/<below target>, by source names.
  std::string Mirror(const PastFile& file) const;
  // Where the content of `file` lies now, by source names: Mirror(file), or its version
  // VERSIONS/<stamp>/<below target>.
  std::string Content(const PastFile& file) const;
  // Content(file) as it lies on disk, its names stored as its folder stores them.
  std::string StoredContent(const PastFile& file) const;
};

// The state of places.source at `moment` by the rule above: the run folders of places.versions
// (ListRunFolders) and the copies below places.target, each level below the target folder and
// the run folders opened without following a link; a link met as an entry is a link kept as one.
// Names are read by their source names (a name no stored name gives is left out), and leftover
// temporary copies are left out. A place that a link stands on the way to is reported in
// `unread` (kLinkOnTheWay) and holds nothing, as does a folder or entry that cannot be read
// (with its reason); a place missing from a folder holds nothing.
PastState StateAt(const VersionPlaces& places, TDateTime moment);

// Why `state` tells nothing, for the user: with kNoHistory that the versions folder holds no
// earlier state yet; with kBeforeOldest the moment and the oldest moment that can be had, both as
// MomentText writes them. "" with kTold.
std::string StateRefusalText(const PastState& state);

}  // namespace korvisto
