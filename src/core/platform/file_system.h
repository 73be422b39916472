// Files and folders: the only code that calls the operating system for them.
//
// Paths are byte strings, handed to the system unchanged. Steps that can fail return a Status or
// a Result (failure.h); looks that find nothing return nullopt.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/failure.h"

namespace korvisto {

enum class EntryKind { kFile, kFolder, kLink, kOther };

struct FileStat {
  EntryKind kind = EntryKind::kFile;
  int64_t size = 0;
  timespec mtime{};
  mode_t mode = 0;  // permission bits with the set-ID and sticky bits (07777)
  uid_t owner = 0;
  gid_t group = 0;
  // Which file it is: the same device and inode are the same file, by whatever path it is met.
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 1;  // names of the file: more than 1 for a file with hard links
};

// The FileStat of what stat(2) found.
FileStat FileStatOf(const struct stat& st);

// Whether a look at an entry goes through a symbolic link to what it points to.
enum class Links {
  kFollow,    // a link counts as what it points to
  kNoFollow,  // a link counts as a link
};

// A folder open for listing; entries below it are opened and looked up relative to it. The
// stream is closed through CurrentOs() when the object goes out of scope.
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(DIR* dir) : dir_(dir) {}

  // The folder's descriptor; -1 when none is held.
  int fd() const;

 private:
  struct Closer {
    void operator()(DIR* dir) const;
  };
  std::unique_ptr<DIR, Closer> dir_;
};

// What ReadFolder found in one folder, each list in the order the system returned it.
struct FolderContents {
  struct File {
    std::string name;
    FileStat stat;
  };
  struct Folder {
    std::string name;
    dev_t device = 0;  // with Links::kFollow only; 0 otherwise
    ino_t inode = 0;
    bool link = false;  // with Links::kFollow: reached through a symbolic link
  };
  // Why the folder could not be opened or read to its end; ok when it was.
  Status failure = Status::Ok();
  // Why the first entry that is no link could not be looked at (EACCES in a folder that can be
  // listed but not searched); such entries are left out. ok when every entry could be.
  Status entry_failure = Status::Ok();
  dev_t device = 0;  // of the folder itself
  ino_t inode = 0;
  std::vector<File> files;      // regular files whose name `wanted` accepts
  std::vector<Folder> folders;  // folders, without "." and ".."
  // Symbolic links, each looked at itself: with Links::kNoFollow those whose name `wanted`
  // accepts; with Links::kFollow those that the caller keeps as links (KeepLink).
  std::vector<File> links;
  // With Links::kFollow, run as root: the links left out as LinkTrusted refuses them.
  std::vector<std::string> untrusted_links;
  OpenFolder folder;  // the folder listed, when it could be opened and listed
};

// With Links::kFollow: whether ReadFolder lists the symbolic link `name`, whose text is `text`,
// as a link (FolderContents::links) rather than as what it leads to: `followed`, every link
// followed, or nullopt for a link that leads nowhere (ENOENT, ENOTDIR, ELOOP).
using KeepLink = std::function<bool(std::string_view name, const std::string& text,
                                    const std::optional<FileStat>& followed)>;

// Lists `folder`, relative to the folder open at `parent_fd` (AT_FDCWD: an absolute path or one
// relative to the working folder; it may end in "/", and it may be a link itself). With kFollow,
// links are followed: a link to a file or folder is listed as that (a folder marked as reached
// through a link), dangling links and links that cannot be followed are passed over, but for the
// links that `keep_link` (when given) keeps, which are listed in `links`. Run as root
// (MayGiveFilesAway), a link is followed only when TrustedForRoot (link_way.h) holds for its way
// and the way ends in the entry that the look through the link found; the others are listed in
// `untrusted_links`.
// With kNoFollow, links are listed in `links` only, and `folder` itself is not opened through a
// link when `parent_fd` is a folder (ELOOP or ENOTDIR). Entries that are neither regular files nor
// folders (devices, pipes, sockets) are passed over. A folder that cannot be opened or read gives
// `failure`, with what was read until then. An entry that is no link costs no more looks with
// `keep_link` than without.
FolderContents ReadFolder(int parent_fd, const std::string& folder,
                          const std::function<bool(std::string_view)>& wanted, Links links,
                          const KeepLink& keep_link = {});

// How a folder is opened to be walked or changed: for reading, never through a link, and not
// handed on to a child program.
inline constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many levels of a walk down a tree stay open at the most; the others are opened again (or
// found by their path) when the walk needs them, so that a tree of any depth holds no more
// descriptors than this.
inline constexpr size_t kKeptLevels = 64;

// The names in the folder open at `fd`, without "." and ".."; the descriptor stays open, and the
// listing goes through a descriptor of its own. All names are read before the caller acts on
// any, since deleting while a listing goes on may skip entries. Returns the names, or the names
// read so far and the failure of the open or read that failed.
std::pair<std::vector<std::string>, Status> NamesIn(int fd);

// What the entry `name` in the folder open at `folder_fd` is, going through a link or not;
// nullopt when there is none (or it cannot be looked at).
std::optional<FileStat> StatAt(int folder_fd, const std::string& name, Links links);

// As StatAt, telling a missing entry (nullopt: ENOENT, ENOTDIR) from one that cannot be looked
// at (a folder on the way not searchable, an I/O error), which fails.
Result<std::optional<FileStat>> StatAtTelling(int folder_fd, const std::string& name, Links links);

// Device and inode of the folder at `path` (links followed); nullopt when it is no folder.
std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const std::string& path);

// What the entry at `path` is, going through a link or not; nullopt when there is none (or it
// cannot be looked at).
std::optional<FileStat> StatEntry(const std::string& path, Links links);

// As StatEntry, telling as StatAtTelling does.
Result<std::optional<FileStat>> StatEntryTelling(const std::string& path, Links links);

// The absolute path of `path` with every link, "." and ".." resolved; nullopt when it does not
// exist.
std::optional<std::string> RealPath(const std::string& path);

// `path` with every link, "." and ".." of its longest existing part resolved (RealPath) and the
// rest as written: where a file or folder that is not made yet will lie, also below a link. A
// relative path none of whose names exists lies in the working folder; a path whose every part
// fails to resolve stays as written.
std::string ResolvedPath(const std::string& path);

// What a look at `path` (links followed) tells about a regular file there.
enum class FileState {
  kFile,    // a regular file
  kNoFile,  // no entry (also a dangling link or a missing folder on the way), or one of
            // another kind
};
// Fails where the system cannot tell: an I/O error, a folder on the way not searchable, ...
Result<FileState> ProbeFile(const std::string& path);

// Why the folder `path` (links followed) cannot be opened for listing: ok when it can, else
// ENOENT (it is not there), ENOTDIR (it is no folder), EACCES, EIO, ...
Status FolderOpenFailure(const std::string& path);

// Whether `path` is a regular file / a folder, links followed; false also where that cannot be
// told (ProbeFile tells).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Whether this process may give files to any owner and group (it runs as root), so that copies
// keep their sources' owners.
bool MayGiveFilesAway();

// The process's umask, read once (from /proc/self/status, where reading it changes nothing).
mode_t ProcessUmask();

// Creates the folder `path` with all missing parents, each with `mode` less the umask. Succeeds
// when the folder exists afterwards, else fails as the creation that failed (ENOTDIR when
// something else stands there).
Status MakeFolders(const std::string& path, mode_t mode = 0777);

}  // namespace korvisto
