// Files and folders: the only code that calls the operating system for them.
//
// Paths are byte strings, handed to the system unchanged. Operations that must raise throw
// FileError (file_error.h); operations that merely report failure return false or nullopt.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvisto {

enum class EntryKind { kFile, kFolder, kLink, kOther };

struct FileStat {
  EntryKind kind = EntryKind::kFile;
  int64_t size = 0;
  timespec mtime{};
};

// What ReadFolder found in one folder, each list in the order the system returned it.
struct FolderContents {
  struct File {
    std::string name;
    FileStat stat;  // of the file a link points to
  };
  struct Folder {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::vector<File> files;      // regular files (also through links) whose name `wanted` accepts
  std::vector<Folder> folders;  // folders (also through links), without "." and ".."
};

// Lists `folder` (which ends in "/"). Links are followed; dangling links and entries that are
// neither regular files nor folders (devices, pipes, sockets) are passed over. Returns nullopt
// when the folder is missing or cannot be read.
std::optional<FolderContents> ReadFolder(const std::string& folder,
                                         const std::function<bool(std::string_view)>& wanted);

// Device and inode of the folder at `path` (links followed); nullopt when it is no folder.
std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const std::string& path);

// Length and modification time of the entry at `path` itself (a link is not followed);
// nullopt when there is none.
std::optional<FileStat> StatEntry(const std::string& path);

// What a look at `path` (links followed) tells about a regular file there.
enum class FileState {
  kFile,     // a regular file
  kNoFile,   // no entry (also a dangling link or a missing folder on the way), or one of
             // another kind
  kUnknown,  // the system could not tell: an I/O error, a folder on the way not searchable, ...
};
FileState ProbeFile(const std::string& path);

// Why the folder `path` (links followed) cannot be opened for listing: 0 when it can, else the
// error number (ENOENT: it is not there; ENOTDIR: it is no folder; EACCES, EIO, ...).
int FolderOpenError(const std::string& path);

// Whether `path` is a regular file / a folder, links followed.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates the folder `path` with all missing parents (mode 0777 less the umask). Returns whether
// the folder exists afterwards.
bool ForceDirectories(const std::string& path);

// Removes the file at `path` (a link itself, never what it points to). Returns whether it did.
bool DeleteFile(const std::string& path);

}  // namespace korvisto
