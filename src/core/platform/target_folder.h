// The folders below a folder that a run writes into: the backup's target folder, the root folder
// below which a restore re-creates source paths, or the backup that a clean deletes from.
//
// That folder itself is the user's choice and may be a link. Every folder level below it is
// opened relative to the level above without following links (openat with O_NOFOLLOW |
// O_DIRECTORY) and created with mkdirat, so a link placed inside the backup, or by another user
// below a restore's root, can never lead a write or a deletion elsewhere. The folders of the last
// path opened stay open: the files of one folder, which runs take one after the other, cost no new
// lookups.
//
// Below the base, names are stored as NameRules say (stored_names.h): a caller names every entry
// by its source name, and each level and entry is opened or created under its stored name, so
// that a backup on an exFAT stick holds "Who?.txt" as "Who？.txt" without any caller knowing.
// The base itself is the user's path and stays as it is.
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/name_rules.h"
#include "core/platform/descriptor.h"
#include "core/platform/failure.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/folder_plans.h"
#include "core/platform/time_granularity.h"

namespace korvisto {

enum class MissingFolders {
  kLeave,   // a missing folder fails with ENOENT
  kCreate,  // missing folders are created: the folder is about to be written to
};

// What a link met at a level below the base does.
enum class LinksBelowBase {
  kRefuse,  // it fails with kLinkOnTheWay: the target folder, the backup, the versions folder
  // A restore's root: a link owned by root or by the running user to a folder owned by either
  // is followed, as many systems make /home a link to /var/home; any other fails as kRefuse.
  // Only someone who could write there anyway can lead the run elsewhere so.
  kFollowOwned,
};

class TargetFolder {
 public:
  // `base`: the folder (with or without a trailing "/"); it need not exist yet. `names`: how the
  // names below it are stored (none mapped by default).
  explicit TargetFolder(std::string base, LinksBelowBase links = LinksBelowBase::kRefuse,
                        NameRules names = {});
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;

  // The base, without a trailing "/" (but "/" itself).
  const std::string& base() const { return base_; }

  // An entry's place: its folder and its name there.
  struct Place {
    int fd = -1;       // the folder, held by this object until its next call
    std::string name;  // the last part of the path: the entry's name in the folder, as stored
  };

  // Opens the folder of the entry at `path`, which lies below the base (the base followed by
  // names separated by "/"; empty names are skipped; another path, or one with "." or "..",
  // fails with kOutsideBase). A link at a level below the base fails with kLinkOnTheWay; a name
  // whose stored name would be longer than kNameMax (while it is not itself) with
  // kStoredNameTooLong.
  //
  // With kCreate, missing folders are created owner-only (0700), the base with its missing
  // parents too (links followed above the base), the file system of the folder is noted for
  // SyncWritten, and the leftovers of cut-off copies in the folder are removed (RemoveLeftovers).
  // The files of one folder, taken one after the other, cost no call after the first's. Each level
  // created below the base is remembered with the folder of `mirror` that it stands for: `mirror`
  // is the path of the file that the entry copies, and the two paths are matched name by name from
  // their ends (/backup/home/anna/a.txt and /home/anna/a.txt: the level home mirrors /home,
  // home/anna mirrors /home/anna).
  Result<Place> OpenFolderOf(const std::string& path, MissingFolders missing,
                             const std::string& mirror = {});

  // Opens the folder `path` itself (the base, or a folder below it), as OpenFolderOf opens the
  // folder of an entry with kLeave; yields its descriptor, held as Place::fd is.
  Result<int> OpenFolder(const std::string& path);

  // The entry at `path` itself (a link is not followed) in its folder, opened as OpenFolderOf
  // with kLeave; nullopt when there is none or its folder cannot be opened.
  std::optional<FileStat> Look(const std::string& path);

  // As Look, failing when the entry could not be looked at: its folder could not be opened, or
  // the entry looked at, for another reason than that it or a level is missing (ENOENT, ENOTDIR).
  Result<std::optional<FileStat>> LookTelling(const std::string& path);

  // Removes the entry at `path` (a link itself, never what it points to) from its folder, opened
  // as OpenFolderOf with kLeave. Returns the failure, or ok when it was removed.
  Status Remove(const std::string& path);

  // Gives the regular file at `path` (opened as OpenFolderOf with kLeave) the permission bits
  // `mode` through a descriptor of the entry opened without following a link: a link there fails
  // with ELOOP, and no file it leads to is changed. A refusal (EPERM, ENOSYS, EOPNOTSUPP, or a
  // change taken but not stored: EOPNOTSUPP) is noted in `refused`; returns any other failure, or
  // ok.
  Status SetMode(const std::string& path, mode_t mode, RefusedAttributes& refused);

  // Opens the file at `path` for reading (its folder opened as OpenFolderOf with kLeave), without
  // following a link at its name (ELOOP): a run that reads from below the base, as a restore
  // reads the backup, reads nothing that a link inside it leads to.
  Result<UniqueFd> OpenFile(const std::string& path);

  // After a write into the folder of the entry at `path` failed with EACCES: gives that folder
  // (opened as OpenFolderOf with kLeave) write and search permission for its owner, when it
  // lacks them and the run may change its mode, so that a folder mirrored from a read-only
  // source folder stays usable; ApplyFolderModes gives its mode back. The levels on the way are
  // treated so too when they cannot be searched or a folder cannot be created in them. Returns
  // whether the mode was changed, so that the write is worth trying again.
  bool MakeWritableFolderOf(const std::string& path);

  // The time granularity of the base's file system (ProbeTimeGranularity in the base); 1 ns
  // when the base cannot be opened.
  TimeGranularity ProbeGranularity();

  // Notes that the folder level made of the first `count` of `names` (the levels below the base)
  // was walked and stands for the folder `mirror` ("" for none; links followed): ApplyFolderModes
  // brings it in line with that folder when it is one, unless the run created the level with a
  // mirror of its own. Returns false when the level was noted since the last ApplyFolderModes, so
  // that a caller noting folders with their parents first can stop at the first level met again.
  bool NoteWalked(const std::vector<std::string>& names, size_t count, const std::string& mirror);

  // Gives every level created since the last call, and every level noted by NoteWalked, the
  // permission bits of the folder it mirrors and, where the run may give files away
  // (MayGiveFilesAway), its owner and group (the set-group-ID bit only when the group was kept),
  // changing only what differs; gives each level that MakeWritableFolderOf changed and that
  // mirrors nothing its own mode back. Deepest first, as a folder without search permission would
  // keep its subfolders from being reached. A created level without a mirror keeps its 0700.
  // Refusals (EPERM, ENOSYS, EOPNOTSUPP) are returned; other failures leave the level as it is.
  RefusedAttributes ApplyFolderModes();

  // The folders mirrored lie on a file system that keeps no permission bits
  // (SourceModes::kGuessed): ApplyFolderModes gives levels 0777 less the umask instead of their
  // mirrors' bits.
  void GuessFolderModes() { guess_modes_ = true; }

  // Writes to disk everything in the file systems noted by OpenFolderOf with kCreate: one syncfs
  // each. Returns the first failure, or ok.
  Status SyncWritten();

 private:
  struct Level {
    std::string name;
    UniqueFd fd;  // -1 for a level deeper than kKeptLevels that is not the last one
  };
  // `name` as it is stored below the base: itself, or its stored name built in `scratch`; fails
  // with kStoredNameTooLong as OpenFolderOf says.
  Result<const std::string*> Stored(const std::string& name, std::string& scratch) const;
  // Opens the levels `names` below the base; returns the deepest one's descriptor.
  Result<int> OpenLevels(const std::vector<std::string>& names, MissingFolders missing,
                         const std::string& mirror);
  Status OpenBase(MissingFolders missing);
  // Opens level `index` of `names` below `parent`, creating it with kCreate.
  Result<int> OpenLevel(int parent, const std::vector<std::string>& names, size_t index,
                        MissingFolders missing, const std::string& mirror);
  // Opens `name` in `parent` as a level once an open without following links failed with
  // `error`: through a link that links_ allows, else the failure.
  Result<int> AfterFailedOpen(int parent, const std::string& name, int error);
  // Tries to open level `index` once more when it failed with EACCES and the level above it
  // could be made writable.
  Result<int> TryOpenLevel(int parent, const std::vector<std::string>& names, size_t index,
                           MissingFolders missing, const std::string& mirror);
  // Gives the folder `names` open at `fd` u+wx when it lacks them; returns whether it did.
  bool MakeWritable(int fd, const std::vector<std::string>& names);
  // Brings the level `names` in line with `plan`.
  void Apply(const std::vector<std::string>& names, const FolderPlan& plan,
             RefusedAttributes& refused);
  void NoteWritten(int fd);
  // Removes, once per folder, the files of the reserved temporary name (IsCopyTempName) that a
  // copy cut off by a kill left in the folder open at `fd`, before the run writes there.
  void RemoveLeftovers(int fd);

  std::string base_;
  LinksBelowBase links_;
  NameRules names_;
  UniqueFd base_fd_;
  std::vector<Level> levels_;  // by their source names, as every name kept here
  // Each level ApplyFolderModes will treat.
  FolderPlans plans_;
  std::string last_created_;                         // the level created last, joined so
  std::vector<std::pair<dev_t, UniqueFd>> written_;  // one descriptor per file system
  std::set<std::pair<dev_t, ino_t>> cleaned_;        // folders RemoveLeftovers has looked into
  bool guess_modes_ = false;
  int noted_fd_ = -1;  // the deepest level last noted by NoteWritten, while no level was opened
};

// The names of `path` below `base`, the entry's own name last (see TargetFolder::OpenFolderOf);
// nullopt when `path` does not lie below `base`, names nothing below it, or holds "." or "..".
std::optional<std::vector<std::string>> NamesBelow(std::string_view base, std::string_view path);

// For each of `folders` (the folder levels of an entry's path below a base), the folder of the
// file path `mirror` that it stands for, matched name by name from the folders of the two file
// names up; "" for a level that matches nothing. {"home", "anna"} and /home/anna/a.txt give
// {"/home", "/home/anna"}; {"docs"} and /home/anna/docs/a.txt give {"/home/anna/docs"}.
std::vector<std::string> MirrorFolders(const std::vector<std::string>& folders,
                                       std::string_view mirror);

}  // namespace korvisto
