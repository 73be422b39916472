// The links that a run makes below its base: symbolic links kept as links, and second names of
// files of several names (run_target.h).
#include <fcntl.h>

#include <cerrno>

#include "core/platform/link_way.h"
#include "core/runs/run_target.h"

namespace korvisto {
namespace {

// True only for a system failure whose error number `refused` accepts. The order of the tests
// matters: the failure is read only once the status is known not to be ok, and its number only
// once its kind is known.
bool IsError(const Status& status, bool (*refused)(int)) {
  return !status.ok() && status.failure().kind == Failure::Kind::kSystem &&
         refused(status.failure().error);
}

}  // namespace

Result<LinkFound> RunTarget::ReadSourceLink(const Dateirec& entry) {
  // Without sources of its own the run reads the path as it stands; AT_FDCWD makes a relative one
  // start at the working directory.
  if (sources_.empty()) return ReadLinkAt(AT_FDCWD, entry.FileName);
  TargetFolder* const backup = SourceFolderOf(entry.FileName);
  if (backup == nullptr) return Failure::Own(Failure::Kind::kOutsideBase);
  const Result<TargetFolder::Place> folder =
      backup->OpenFolderOf(entry.FileName, MissingFolders::kLeave);
  if (!folder) return folder.failure();
  return ReadLinkAt(folder->fd, folder->name);
}

// Tells three results apart: the link's text, an empty optional when nothing or no link stands at
// `path`, and a failure for any other error. ENOTDIR counts as nothing there, since a file in
// place of a folder on the way rules out an entry below it.
Result<std::optional<std::string>> RunTarget::LinkTextAt(const std::string& path) {
  const Result<TargetFolder::Place> folder = folders_.OpenFolderOf(path, MissingFolders::kLeave);
  if (IsSystemError(folder.status(), ENOENT) || IsSystemError(folder.status(), ENOTDIR)) {
    return std::optional<std::string>();
  }
  if (!folder) return folder.failure();
  const Result<std::string> text = LinkText(folder->fd, folder->name);
  // EINVAL: something else than a link stands there.
  if (IsSystemError(text.status(), ENOENT) || IsSystemError(text.status(), EINVAL)) {
    return std::optional<std::string>();
  }
  if (!text) return text.failure();
  return std::optional<std::string>(*text);
}

bool RunTarget::MakeLink(const Dateirec& entry, const std::string& text, const FileStat& like,
                         ExistingTarget existing, RunEventKind done) {
  CopyOrder order{entry, existing, done, std::nullopt, std::nullopt, writable_changes_};
  if (!Prepare(order)) return false;
  // Opens the folder anew on each call, so the second attempt below does not reuse a place from
  // before the mode change.
  const auto make = [&]() -> Result<RefusedAttributes> {
    const Result<TargetFolder::Place> folder =
        folders_.OpenFolderOf(entry.Destname, MissingFolders::kCreate, entry.FileName);
    if (!folder) return folder.failure();
    return MakeSymlinkAt(folder->fd, folder->name, text, like, existing);
  };
  Result<RefusedAttributes> made = make();
  // A folder mirrored from a read-only one takes the link once its owner may write to it again.
  if (IsSystemError(made.status(), EACCES) && folders_.MakeWritableFolderOf(entry.Destname)) {
    ++writable_changes_;
    made = make();
  }
  if (IsError(made.status(), SymlinkRefused)) {
    NoteRefused({.symlinks = made.failure().error}, base_);
    // What Prepare moved aside goes back to its place, as no link came to replace it. Failures
    // other than a refusal go on to Finish with `made`.
    if (order.kept && order.kept->moved) PutBack(entry.Destname, *order.kept);
    return false;
  }
  return Finish(order, made);
}

bool RunTarget::CopyOneOfNames(const Dateirec& entry, const FileStat& file, ExistingTarget existing,
                               RunEventKind done, const std::optional<FileStat>& scanned) {
  // With names a and b of device 8, inode 42: a is not found, so it is copied and its place noted;
  // b finds that place and is linked to it. If the link fails, b is copied in full.
  const auto first = first_copies_.find({file.device, file.inode});
  if (first != first_copies_.end() && LinkToCopy(entry, first->second, existing, done)) {
    return true;
  }
  if (!Copy(entry, existing, done, scanned)) return false;
  // Reached only after a successful copy, so a failed one is never offered as the file to link to.
  NoteFirstCopy(file, entry.Destname);
  return true;
}

void RunTarget::NoteFirstCopy(const FileStat& file, const std::string& place) {
  // emplace leaves an existing entry alone, so later names keep linking to the first place noted.
  first_copies_.emplace(std::pair{file.device, file.inode}, place);
}

// False means that no link was made, and CopyOneOfNames then copies the file instead.
bool RunTarget::LinkToCopy(const Dateirec& entry, const std::string& first, ExistingTarget existing,
                           RunEventKind done) {
  if (refuses_hard_links_ || noted_.hard_links != 0) return false;
  const Result<TargetFolder::Place> from = folders_.OpenFolderOf(first, MissingFolders::kLeave);
  if (!from) return false;
  // The folder of the first name stays open while the second one's is opened.
  const UniqueFd from_fd(fcntl(from->fd, F_DUPFD_CLOEXEC, 0));
  const std::string from_name = from->name;
  CopyOrder order{entry, existing, done, std::nullopt, std::nullopt, writable_changes_};
  // The descriptor is tested first, so a failed duplication returns before Prepare has touched the
  // target.
  if (from_fd.get() < 0 || !Prepare(order)) return false;
  const Result<TargetFolder::Place> folder =
      folders_.OpenFolderOf(entry.Destname, MissingFolders::kCreate, entry.FileName);
  const Status linked =
      folder ? HardLinkAt(from_fd.get(), from_name, folder->fd, folder->name, existing)
             : folder.status();
  if (!linked.ok()) {
    if (IsError(linked, LinkRefused)) NoteRefused({.hard_links = linked.failure().error}, base_);
    if (order.kept && order.kept->moved) PutBack(entry.Destname, *order.kept);
    return false;
  }
  return Finish(order, RefusedAttributes{});
}

void RunTarget::NoteLinkLimits() {
  if (refuses_symlinks_) NoteRefused({.symlinks = kKeptNone}, base_);
  if (refuses_hard_links_) NoteRefused({.hard_links = kKeptNone}, base_);
}

}  // namespace korvisto
