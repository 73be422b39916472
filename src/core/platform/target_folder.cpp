/*
 * Reaches entries below a base folder one name at a time, opening each folder relative to the
 * descriptor of its parent. OpenFolderOf splits a path into names, and OpenLevels keeps the chain
 * of open folders between calls, reusing the part that the next path shares. Folders created or
 * made writable on the way leave a plan in plans_, which ApplyFolderModes carries out once the
 * work in them is done. Folders opened for writing also leave one descriptor per file system in
 * written_, which SyncWritten flushes.
 */
#include "core/platform/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/path_utils.h"
#include "core/base/stored_names.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

// The first `count` of `names` joined by "/".
std::string Joined(const std::vector<std::string>& names, size_t count) {
  std::string joined;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) joined += '/';
    joined += names[i];
  }
  return joined;
}

// A lone "/" stays as it is, so the root does not become an empty path.
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

// Why `name` in `parent` could not be opened as a folder, after an open that failed with `error`.
Failure OpenFailure(int parent, const std::string& name, int error) {
  // An open with O_DIRECTORY and O_NOFOLLOW gives ENOTDIR for a link as well as for a plain file;
  // a look that does not follow tells the two apart.
  struct stat st;
  if (error == ENOTDIR &&
      CurrentOs().FstatAt(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    return Failure::Own(Failure::Kind::kLinkOnTheWay);
  }
  return Failure::System(error);
}

// `name` in `parent` opened through the link it is, when the link and the folder it leads to
// belong to root or to the running user; -1 otherwise.
int OpenOwnedLink(int parent, const std::string& name) {
  Os& os = CurrentOs();
  const uid_t self = geteuid();
  const auto owned = [self](const struct stat& st) { return st.st_uid == 0 || st.st_uid == self; };
  struct stat st;
  if (os.FstatAt(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
      !owned(st)) {
    return -1;
  }
  // The target's owner is read through the descriptor just opened, so the folder judged is the
  // very one returned. The caller owns the released descriptor.
  UniqueFd fd(os.OpenAt(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.get() < 0 || os.FstatAt(fd.get(), "", &st, AT_EMPTY_PATH) != 0 || !owned(st)) return -1;
  return fd.release();
}

}  // namespace

// With base "/mnt/b/", the path "/mnt/b/x/y" gives {"x", "y"}, while "/mnt/bc/x" is refused
// because what follows the base does not start with a slash. The base "/" is exempt from that
// test, as it has already taken the slash. The base itself has no names below it and gives nullopt
// too.
std::optional<std::vector<std::string>> NamesBelow(std::string_view base, std::string_view path) {
  base = WithoutTrailingSlashes(base);
  if (!path.starts_with(base)) return std::nullopt;
  std::string_view rest = path.substr(base.size());
  if (base != "/" && !rest.starts_with('/')) return std::nullopt;
  std::vector<std::string> names = PathNames(rest);
  // A ".." could climb out of the base, and "." would give one folder two different lists of
  // names.
  if (names.empty() || std::ranges::any_of(names, [](const std::string& name) {
        return name == "." || name == "..";
      })) {
    return std::nullopt;
  }
  return names;
}

// For the folders {"x", "docs", "a"} and the mirror "/home/u/docs/a/f.txt", "a" and "docs" match
// from the end and "x" against "u" stops the loop. The result is {"", "/home/u/docs",
// "/home/u/docs/a"}: an empty string marks a folder without a counterpart.
std::vector<std::string> MirrorFolders(const std::vector<std::string>& folders,
                                       std::string_view mirror) {
  const std::vector<std::string> mirror_names = PathNames(mirror);
  std::vector<std::string> result(folders.size());
  if (mirror_names.empty()) return result;
  // Folder i - 1 and folder j - 1 of `mirror` stand for each other while the names match,
  // counted back from the file names.
  size_t i = folders.size();
  size_t j = mirror_names.size() - 1;
  while (i > 0 && j > 0 && folders[i - 1] == mirror_names[j - 1]) {
    --i;
    --j;
    std::string folder;
    for (size_t k = 0; k <= j; ++k) folder += "/" + mirror_names[k];
    result[i] = folder;
  }
  return result;
}

TargetFolder::TargetFolder(std::string base, LinksBelowBase links, NameRules names)
    : base_(WithoutTrailingSlashes(base)), links_(links), names_(std::move(names)) {}

// The pointer returned leads to `name` or to `scratch`, so both must outlive it, and comparing it
// with the address of `scratch` tells whether the name was converted.
Result<const std::string*> TargetFolder::Stored(const std::string& name,
                                                std::string& scratch) const {
  if (!NeedsStoredName(name, names_)) return &name;
  scratch = StoredName(name, names_);
  // Only a name that the conversion itself made too long is refused here; one that was over
  // kNameMax before passes on in its stored form.
  if (scratch.size() > kNameMax && name.size() <= kNameMax) {
    return Failure::Own(Failure::Kind::kStoredNameTooLong);
  }
  return &scratch;
}

Status TargetFolder::OpenBase(MissingFolders missing) {
  // A failed open leaves base_fd_ negative, so a later call tries again, while a successful one is
  // kept for the object's life.
  if (base_fd_.get() >= 0) return Status::Ok();
  Os& os = CurrentOs();
  base_fd_ = UniqueFd(os.OpenAt(AT_FDCWD, base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (base_fd_.get() < 0 && errno == ENOENT && missing == MissingFolders::kCreate) {
    // A backup's first run into a folder that the user agreed to create: private until told
    // otherwise. Why it could not be made is the reason the run gives.
    if (Status made = MakeFolders(base_, 0700); !made.ok()) return made;
    base_fd_ = UniqueFd(os.OpenAt(AT_FDCWD, base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  }
  if (base_fd_.get() < 0) return Failure::System(errno);
  return Status::Ok();
}

Result<int> TargetFolder::TryOpenLevel(int parent, const std::vector<std::string>& names,
                                       size_t index, MissingFolders missing,
                                       const std::string& mirror) {
  Result<int> opened = OpenLevel(parent, names, index, missing, mirror);
  // The parent may lack its owner's write or search permission. MakeWritable returns true only
  // when it has just added one, so the second try happens only if something changed; the first
  // `index` names are those of the parent, under which its old mode is noted.
  if (IsSystemError(opened.status(), EACCES) &&
      MakeWritable(parent, std::vector<std::string>(
                               names.begin(), names.begin() + static_cast<ptrdiff_t>(index)))) {
    opened = OpenLevel(parent, names, index, missing, mirror);
  }
  return opened;
}

Result<int> TargetFolder::OpenLevel(int parent, const std::vector<std::string>& names, size_t index,
                                    MissingFolders missing, const std::string& mirror) {
  Os& os = CurrentOs();
  std::string scratch;
  const Result<const std::string*> stored = Stored(names[index], scratch);
  if (!stored) return stored.failure();
  const std::string& name = **stored;
  int fd = os.OpenAt(parent, name.c_str(), kFolderFlags, 0);
  if (fd >= 0) return fd;
  if (errno != ENOENT || missing == MissingFolders::kLeave) {
    return AfterFailedOpen(parent, name, errno);
  }
  // Owner-only until ApplyFolderModes: what it will hold must not be readable by others before
  // the folder it mirrors says so.
  if (os.MkdirAt(parent, name.c_str(), 0700) == 0) {
    const std::string mirror_folder = MirrorFolders(names, mirror)[index];
    // Both records use the names as asked for, not their stored forms, since Apply hands them to
    // OpenLevels, which converts them again.
    last_created_ = Joined(names, index + 1);
    FolderPlan& plan = plans_.At(names, index + 1);
    if (const std::optional<FileStat> stat =
            mirror_folder.empty() ? std::nullopt : StatEntry(mirror_folder, Links::kFollow)) {
      plan.mirror = {stat->mode, stat->owner, stat->group};
    }
  } else if (errno != EEXIST) {
    return Failure::System(errno);
  }
  // Reached after creating the folder, or after EEXIST, when something else made the name between
  // the open and the mkdir; in that case no plan is noted here.
  fd = os.OpenAt(parent, name.c_str(), kFolderFlags, 0);
  if (fd < 0) return AfterFailedOpen(parent, name, errno);
  return fd;
}

Result<int> TargetFolder::AfterFailedOpen(int parent, const std::string& name, int error) {
  Failure failure = OpenFailure(parent, name, error);
  if (failure.kind != Failure::Kind::kLinkOnTheWay || links_ != LinksBelowBase::kFollowOwned) {
    return failure;
  }
  // The first failure stands when the link is not accepted, so that the caller hears of the link
  // and not of a later error.
  const int fd = OpenOwnedLink(parent, name);
  if (fd < 0) return failure;
  return fd;
}

// The descriptor returned stays owned by levels_ or base_fd_: callers must not close it, and a
// later call for another folder may. With a/b/c open and a/b/d asked for, the common part is 2
// long, c is closed and only d is opened.
Result<int> TargetFolder::OpenLevels(const std::vector<std::string>& names, MissingFolders missing,
                                     const std::string& mirror) {
  if (Status base = OpenBase(missing); !base.ok()) return base.failure();
  size_t common = 0;
  while (common < levels_.size() && common < names.size() &&
         levels_[common].name == names[common]) {
    ++common;
  }
  // Start below the deepest level of the common part that is still open.
  size_t start = common;
  while (start > 0 && levels_[start - 1].fd.get() < 0) --start;
  levels_.resize(start);
  // A folder opened now may get the number of one just closed, so an equal number would no longer
  // prove that the folder has been noted.
  if (start < names.size()) noted_fd_ = -1;
  for (size_t i = start; i < names.size(); ++i) {
    const int parent = i == 0 ? base_fd_.get() : levels_[i - 1].fd.get();
    const Result<int> fd = TryOpenLevel(parent, names, i, missing, mirror);
    if (!fd) return fd;
    // Beyond the first kKeptLevels levels only the deepest stays open, which bounds the
    // descriptors a deep tree takes. Were the limit 2, a/b/c/d would keep a, b and d; asking for
    // a/b/c/e would then start at b and open c again. The parent is closed only once its child is
    // open.
    if (i > kKeptLevels) levels_[i - 1].fd = UniqueFd();
    levels_.push_back({names[i], UniqueFd(*fd)});
  }
  return levels_.empty() || names.empty() ? base_fd_.get() : levels_.back().fd.get();
}

Result<TargetFolder::Place> TargetFolder::OpenFolderOf(const std::string& path,
                                                       MissingFolders missing,
                                                       const std::string& mirror) {
  std::optional<std::vector<std::string>> names = NamesBelow(base_, path);
  if (!names) return Failure::Own(Failure::Kind::kOutsideBase);
  std::string name = std::move(names->back());
  names->pop_back();
  std::string scratch;
  const Result<const std::string*> stored = Stored(name, scratch);
  if (!stored) return stored.failure();
  // Without a conversion `stored` points at `name` itself, which then already holds the right
  // text.
  if (*stored == &scratch) name = std::move(scratch);
  const Result<int> fd = OpenLevels(*names, missing, mirror);
  if (!fd) return fd.failure();
  // Files written one after another into the same folder get the same descriptor, so only the
  // first of them pays for the two steps below. Calls with kLeave skip both, so a mere look
  // deletes no leftovers.
  if (missing == MissingFolders::kCreate && *fd != noted_fd_) {
    NoteWritten(*fd);
    // A folder this run created holds nothing that a killed copy could have left.
    if (last_created_ != Joined(*names, names->size())) RemoveLeftovers(*fd);
    noted_fd_ = *fd;
  }
  return Place{*fd, std::move(name)};
}

Result<int> TargetFolder::OpenFolder(const std::string& path) {
  std::optional<std::vector<std::string>> names = NamesBelow(base_, path);
  // NamesBelow refuses the base itself; an empty list of names makes OpenLevels return the base's
  // own descriptor.
  if (!names && WithoutTrailingSlashes(path) == base_) names.emplace();
  if (!names) return Failure::Own(Failure::Kind::kOutsideBase);
  return OpenLevels(*names, MissingFolders::kLeave, {});
}

void TargetFolder::NoteWritten(int fd) {
  Os& os = CurrentOs();
  struct stat st;
  if (os.FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0) return;
  if (std::ranges::any_of(written_, [&](const auto& fs) { return fs.first == st.st_dev; })) return;
  // A descriptor of its own is needed because `fd` belongs to levels_ and may be closed long
  // before SyncWritten. One per device is enough, as syncfs writes out the whole file system.
  UniqueFd own(os.OpenAt(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (own.get() >= 0) written_.emplace_back(st.st_dev, std::move(own));
}

void TargetFolder::RemoveLeftovers(int fd) {
  Os& os = CurrentOs();
  struct stat st;
  // The insertion fails for a folder already in cleaned_, so a folder that is left and entered
  // again is not listed a second time.
  if (os.FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0 ||
      !cleaned_.insert({st.st_dev, st.st_ino}).second) {
    return;
  }
  // A file of the reserved name is what a copy cut off by a kill left; nothing else makes one.
  for (const std::string& name : NamesIn(fd).first) {
    if (IsCopyTempName(name)) os.UnlinkAt(fd, name.c_str(), 0);
  }
}

// Turns every failure into "no entry"; a caller that must tell absence from an error needs
// LookTelling.
std::optional<FileStat> TargetFolder::Look(const std::string& path) {
  const Result<std::optional<FileStat>> entry = LookTelling(path);
  return entry ? *entry : std::nullopt;
}

Result<std::optional<FileStat>> TargetFolder::LookTelling(const std::string& path) {
  const auto missing = [](const Failure& failure) {
    return failure == Failure::System(ENOENT) || failure == Failure::System(ENOTDIR);
  };
  const Result<Place> folder = OpenFolderOf(path, MissingFolders::kLeave);
  if (!folder) {
    // A missing folder on the way, or a file in its place, means that the entry is absent, which
    // is an answer and not a failure. Other errors, such as EACCES, are passed on.
    if (missing(folder.failure())) return std::optional<FileStat>();
    return folder.failure();
  }
  return StatAtTelling(folder->fd, folder->name, Links::kNoFollow);
}

Status TargetFolder::Remove(const std::string& path) {
  const Result<Place> folder = OpenFolderOf(path, MissingFolders::kLeave);
  if (!folder) return folder.failure();
  Os& os = CurrentOs();
  if (os.UnlinkAt(folder->fd, folder->name.c_str(), 0) == 0) return Status::Ok();
  // MakeWritableFolderOf asks for the same folder, which is still open as the deepest level, so
  // OpenLevels closes nothing and folder->fd remains valid for the second unlink.
  if (errno == EACCES && MakeWritableFolderOf(path) &&
      os.UnlinkAt(folder->fd, folder->name.c_str(), 0) == 0) {
    return Status::Ok();
  }
  return Failure::System(errno);
}

Status TargetFolder::SetMode(const std::string& path, mode_t mode, RefusedAttributes& refused) {
  const Result<Place> folder = OpenFolderOf(path, MissingFolders::kLeave);
  if (!folder) return folder.failure();
  Os& os = CurrentOs();
  // Changed through a descriptor of the entry itself: by name, a user who may write to the
  // folder could swap the copy for a link, and the change would reach the file it leads to.
  const UniqueFd fd(
      os.OpenAt(folder->fd, folder->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
  struct stat st;
  if (fd.get() < 0 || os.FstatAt(fd.get(), "", &st, AT_EMPTY_PATH) != 0) {
    return Failure::System(errno);
  }
  if (!S_ISREG(st.st_mode)) return Failure::System(S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
  // A descriptor opened with O_PATH takes no fchmod; its entry in /proc leads to the file itself.
  const std::string entry = "/proc/self/fd/" + std::to_string(fd.get());
  if (os.FchmodAt(AT_FDCWD, entry.c_str(), mode, 0) != 0) {
    // A refusal is noted in `refused` and the call still succeeds; any other error fails it.
    if (!IsRefusal(errno)) return Failure::System(errno);
    refused.permissions = errno;
  }
  // Some file systems (exFAT) take a change they cannot store without a word.
  if (os.FstatAt(fd.get(), "", &st, AT_EMPTY_PATH) != 0) return Failure::System(errno);
  // The mode is compared with what the file system kept: 0640 asked for and 0755 read back counts
  // as refused with EOPNOTSUPP, unless the chmod already gave a reason.
  if (refused.permissions == 0 && (st.st_mode & 07777) != mode) refused.permissions = EOPNOTSUPP;
  return Status::Ok();
}

Result<UniqueFd> TargetFolder::OpenFile(const std::string& path) {
  const Result<Place> folder = OpenFolderOf(path, MissingFolders::kLeave);
  if (!folder) return folder.failure();
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO, and O_NOFOLLOW
  // makes it fail on a link.
  UniqueFd fd(CurrentOs().OpenAt(folder->fd, folder->name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (fd.get() < 0) return Failure::System(errno);
  return fd;
}

bool TargetFolder::MakeWritableFolderOf(const std::string& path) {
  std::optional<std::vector<std::string>> names = NamesBelow(base_, path);
  if (!names) return false;
  names->pop_back();
  const Result<int> fd = OpenLevels(*names, MissingFolders::kLeave, {});
  return fd && MakeWritable(*fd, *names);
}

bool TargetFolder::MakeWritable(int fd, const std::vector<std::string>& names) {
  Os& os = CurrentOs();
  struct stat st;
  if (os.FstatAt(fd, "", &st, AT_EMPTY_PATH) != 0) return false;
  const mode_t mode = st.st_mode & 07777;
  // With both bits already there the refusal has another cause, and false tells the caller not to
  // try again. A folder of mode 0555 has only the search bit of the two and becomes 0755.
  if ((mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR)) return false;
  if (os.Fchmod(fd, mode | S_IWUSR | S_IXUSR) != 0) return false;
  FolderPlan& plan = plans_.At(names, names.size());
  // Only the first mode found is kept, so a folder made writable twice still gets its original
  // mode back.
  if (!plan.own_mode) plan.own_mode = mode;
  return true;
}

TimeGranularity TargetFolder::ProbeGranularity() {
  if (!OpenBase(MissingFolders::kLeave).ok()) return {};
  return ProbeTimeGranularity(base_fd_.get());
}

void TargetFolder::Apply(const std::vector<std::string>& names, const FolderPlan& plan,
                         RefusedAttributes& refused) {
  Os& os = CurrentOs();
  const Result<int> opened = OpenLevels(names, MissingFolders::kLeave, {});
  struct stat st;
  if (!opened || os.FstatAt(*opened, "", &st, AT_EMPTY_PATH) != 0) return;
  const int fd = *opened;
  // The mode from before MakeWritable, or else the present one, holds for a folder without a
  // mirror; a mirror replaces it below.
  mode_t mode = plan.own_mode.value_or(st.st_mode & 07777);
  if (plan.mirror) {
    const FolderPlan::Mirror& mirror = *plan.mirror;
    // When modes are guessed, a umask of 022 gives 0755. Otherwise the mirror's mode is taken
    // without its set-user-ID bit.
    mode = guess_modes_ ? 0777 & ~ProcessUmask() : mirror.mode & ~mode_t{S_ISUID};
    // Owners are kept where the run may give files away, as for the copies (MayGiveFilesAway):
    // an ordinary user's folders stay theirs, as /home above their own folder is root's, and
    // that is no refusal worth a word in every run.
    if (st.st_uid != mirror.owner || st.st_gid != mirror.group) {
      if (!MayGiveFilesAway()) {
        // The set-group-ID bit passes the folder's group on to new entries, so it is dropped where
        // the mirror's owner and group could not be given to the folder.
        mode &= ~mode_t{S_ISGID};
      } else if (os.FchownAt(fd, "", mirror.owner, mirror.group, AT_EMPTY_PATH) != 0) {
        if (IsRefusal(errno)) refused.owner = errno;
        mode &= ~mode_t{S_ISGID};
      }
    }
  }
  if ((st.st_mode & 07777) != mode && os.Fchmod(fd, mode) != 0 && IsRefusal(errno)) {
    refused.permissions = errno;
  }
}

bool TargetFolder::NoteWalked(const std::vector<std::string>& names, size_t count,
                              const std::string& mirror) {
  FolderPlan& plan = plans_.At(names, count);
  // True is returned only for the first visit to a folder since the plans were last cleared.
  if (plan.walked) return false;
  plan.walked = true;
  // A mirror noted when the folder was created is kept, and without a mirror path there is nothing
  // to look up.
  if (plan.mirror || mirror.empty()) return true;
  if (const std::optional<FileStat> stat = StatEntry(mirror, Links::kFollow);
      stat && stat->kind == EntryKind::kFolder) {
    plan.mirror = {stat->mode, stat->owner, stat->group};
  }
  return true;
}

RefusedAttributes TargetFolder::ApplyFolderModes() {
  RefusedAttributes refused;
  // Children come before their parents, because a parent given back a mode without the owner's
  // search permission could no longer be passed on the way to them.
  plans_.ForEachDeepestFirst([&](const std::vector<std::string>& names, const FolderPlan& plan) {
    Apply(names, plan, refused);
  });
  plans_.Clear();
  last_created_.clear();
  return refused;
}

Status TargetFolder::SyncWritten() {
  Status first = Status::Ok();
  for (const auto& [device, fd] : written_) {
    // A failure does not end the loop: the remaining file systems are still written out, and the
    // first error is the one returned.
    if (CurrentOs().Syncfs(fd.get()) != 0 && first.ok()) first = Failure::System(errno);
  }
  return first;
}

}  // namespace korvisto
