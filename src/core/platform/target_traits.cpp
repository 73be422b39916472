#include "core/platform/target_traits.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/os.h"

namespace korvisto {
namespace {

// The probe's folder. A run holds its target's lock while it probes, so no two probes meet there.
constexpr const char* kProbeFolder = ".korvisto.probe";
constexpr const char* kPlain = "probe-a";
constexpr const char* kPlainUpper = "PROBE-A";
constexpr const char* kSecondName = "probe-b";
constexpr const char* kLinkName = "probe-l";

// Removes every entry of the flat folder `name` in `parent_fd` and the folder itself.
void RemoveProbeFolder(int parent_fd, const char* name) {
  Os& os = CurrentOs();
  const int fd = os.OpenAt(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) {
    if (DIR* dir = os.FdOpenDir(fd)) {
      std::vector<std::string> names;
      while (const dirent* entry = os.ReadDir(dir)) {
        const std::string entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
      }
      for (const std::string& entry_name : names) os.UnlinkAt(dirfd(dir), entry_name.c_str(), 0);
      os.CloseDir(dir);
    } else {
      os.Close(fd);
    }
  }
  os.UnlinkAt(parent_fd, name, AT_REMOVEDIR);
}

// The names of the folder open at `fd`, read through a descriptor of its own.
std::set<std::string> NamesIn(int fd) {
  Os& os = CurrentOs();
  std::set<std::string> names;
  const int own = os.OpenAt(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (own < 0) return names;
  DIR* dir = os.FdOpenDir(own);
  if (dir == nullptr) {
    os.Close(own);
    return names;
  }
  while (const dirent* entry = os.ReadDir(dir)) names.insert(entry->d_name);
  os.CloseDir(dir);
  return names;
}

bool Create(int folder_fd, const std::string& name) {
  Os& os = CurrentOs();
  const int fd = os.OpenAt(folder_fd, name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  os.Close(fd);
  return true;
}

// Whether the folder stores `name` as it is: it can be created, and the folder lists it so.
class NameProbe {
 public:
  // `folder_fd` holds kPlain already.
  explicit NameProbe(int folder_fd) : folder_fd_(folder_fd), created_{kPlain} {}
  // Creates `name`; its answer comes with Stored once every name is created.
  void Try(const std::string& name) {
    if (Create(folder_fd_, name)) created_.insert(name);
  }
  bool Stored(const std::string& name) {
    if (!listed_) listed_ = NamesIn(folder_fd_);
    return created_.contains(name) && listed_->contains(name);
  }

 private:
  int folder_fd_;
  std::set<std::string> created_;
  std::optional<std::set<std::string>> listed_;
};

std::string WithInside(std::string_view inside) { return "x" + std::string(inside) + "x"; }

NameRules ProbeNames(int folder_fd) {
  NameProbe probe(folder_fd);
  for (const char c : kWindowsReservedCharacters) probe.Try(WithInside(std::string(1, c)));
  probe.Try(WithInside("\x01"));
  probe.Try("x.");
  probe.Try("x ");
  probe.Try(WithInside("\xff"));
  // Some drivers take the second name and list the first twice: only seeing both tells.
  probe.Try(kPlainUpper);
  NameRules rules;
  rules.case_insensitive = !probe.Stored(kPlainUpper) || !probe.Stored(kPlain);
  for (const char c : kWindowsReservedCharacters) {
    if (!probe.Stored(WithInside(std::string(1, c)))) rules.refused_characters += c;
  }
  rules.refuses_controls = !probe.Stored(WithInside("\x01"));
  rules.refuses_trailing = !probe.Stored("x.") || !probe.Stored("x ");
  rules.needs_utf8 = !probe.Stored(WithInside("\xff"));
  return rules;
}

// Probes the folder open at `folder_fd`, which holds kPlain, open at `plain_fd`.
TargetTraits ProbeIn(int folder_fd, int plain_fd) {
  Os& os = CurrentOs();
  TargetTraits traits;
  traits.probed = true;
  traits.names = ProbeNames(folder_fd);
  traits.hard_links = os.LinkAt(folder_fd, kPlain, folder_fd, kSecondName, 0) == 0;
  traits.symlinks = os.SymlinkAt(kPlain, folder_fd, kLinkName) == 0;
  // Looked at by name: through the descriptor, FUSE may answer with the mode it was asked for.
  struct stat st {};
  traits.permissions = os.Fchmod(plain_fd, 0640) == 0 &&
                       os.FstatAt(folder_fd, kPlain, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       (st.st_mode & 07777) == 0640;
  if (geteuid() == 0) {
    constexpr uid_t kOther = 65534;
    traits.owners = os.FchownAt(plain_fd, "", kOther, kOther, AT_EMPTY_PATH) == 0 &&
                    os.FstatAt(folder_fd, kPlain, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    st.st_uid == kOther;
  }
  const UniqueFd unnamed(os.OpenAt(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  traits.unnamed_files = unnamed.get() >= 0;
  const timespec times[2] = {kProbeTime, kProbeTime};
  if (os.Futimens(plain_fd, times) == 0 &&
      os.FstatAt(folder_fd, kPlain, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    traits.times = GranularityFromProbe(kProbeTime, st.st_mtim);
  }
  return traits;
}

// Whether the folder open at `folder_fd` and every entry in it have all permission bits: what a
// file system that keeps none shows, and no folder of a backup that kept them would.
bool AllModesFull(int folder_fd) {
  Os& os = CurrentOs();
  struct stat st {};
  if (os.FstatAt(folder_fd, "", &st, AT_EMPTY_PATH) != 0 || (st.st_mode & 0777) != 0777) {
    return false;
  }
  for (const std::string& name : NamesIn(folder_fd)) {
    if (name == "." || name == "..") continue;
    if (os.FstatAt(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        (st.st_mode & 0777) != 0777) {
      return false;
    }
  }
  return true;
}

}  // namespace

TargetTraits ProbeTarget(int folder_fd) {
  Os& os = CurrentOs();
  TargetTraits traits;
  RemoveProbeFolder(folder_fd, kProbeFolder);
  if (os.MkdirAt(folder_fd, kProbeFolder, 0700) != 0) {
    traits.permissions = !AllModesFull(folder_fd);
    return traits;
  }
  {
    // Closed before the folder is removed: FUSE keeps a removed file that is open as a hidden
    // one, and the folder then cannot go.
    const UniqueFd folder(
        os.OpenAt(folder_fd, kProbeFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
    const UniqueFd plain(folder.get() < 0
                             ? -1
                             : os.OpenAt(folder.get(), kPlain,
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (plain.get() >= 0) traits = ProbeIn(folder.get(), plain.get());
  }
  RemoveProbeFolder(folder_fd, kProbeFolder);
  return traits;
}

std::string DescribeLimits(const TargetTraits& traits) {
  if (!traits.probed) return {};
  std::vector<std::string> limits;
  const NameRules& names = traits.names;
  if (names.case_insensitive) limits.push_back("names that differ only in case are one name");
  if (names.RefusesSome()) {
    std::string refused = "names with";
    if (!names.refused_characters.empty()) refused += " " + names.refused_characters;
    if (names.refuses_controls) refused += " control characters";
    if (names.refuses_trailing) refused += " a trailing dot or space";
    if (names.needs_utf8) refused += " bytes that are not UTF-8";
    limits.push_back(refused + " are stored under look-alike names");
  }
  if (!traits.permissions) limits.push_back("no permission bits");
  if (!traits.owners) limits.push_back("no owners");
  if (!traits.hard_links) limits.push_back("no hard links");
  if (!traits.symlinks) limits.push_back("no symbolic links");
  if (!traits.times.kept) {
    limits.push_back("no modification times");
  } else if (traits.times.nanoseconds >= 1'000'000'000) {
    limits.push_back("times in whole seconds");
  }
  std::string text;
  for (const std::string& limit : limits) text += (text.empty() ? "" : "; ") + limit;
  return text;
}

}  // namespace korvisto
