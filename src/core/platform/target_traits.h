// What the file system of a target folder can hold, found out once at the start of a run.
//
// ext4, XFS and Btrfs hold every name of bytes but "/" and NUL, in every case, with hard links,
// symbolic links, permission bits, owners and nanosecond times. A USB stick's exFAT or FAT, NTFS
// mounted with Windows names, and most SMB shares refuse the characters "*:<>?\| and control
// characters, and names that end in a dot or a space; exFAT, FAT and SMB store names in UTF-16, so
// bytes that are not UTF-8 cannot be named there, and see two names that differ only in case as
// one. They keep no owners and no links, and often no permission bits; network mounts through FUSE
// may keep no times at all. A run asks its target what it can do before its first copy
// (ProbeTarget) and maps names, keeps versions and restores permissions by what it learned.
#pragma once

#include <string>

#include "core/base/name_rules.h"
#include "core/platform/time_granularity.h"

namespace korvisto {

struct TargetTraits {
  // false: the probe could not be made (the folder is missing, read-only or full); every other
  // field then holds what ext4 can do, since nothing was learned, but `permissions`, which the
  // modes already there tell (a stick mounted read-only shows 0777 everywhere).
  bool probed = false;
  NameRules names;
  TimeGranularity times;
  bool hard_links = true;     // a second name for a file (link)
  bool symlinks = true;       // symbolic links (symlink)
  bool permissions = true;    // permission bits set are kept
  bool owners = true;         // another owner set is kept (probed only as root; else true)
  bool unnamed_files = true;  // O_TMPFILE

  bool operator==(const TargetTraits&) const = default;
};

// Finds out what the file system of the folder open at `folder_fd` can hold: makes the folder
// ".korvisto.probe" there, creates files of probing names in it, reads back what it stored, and
// removes it all. Creates nothing that outlives the call, but for a kill in the middle, which
// leaves that folder (removed by the next probe). Never fails: a folder where nothing can be
// created gives `probed` false.
TargetTraits ProbeTarget(int folder_fd);

// The limitations of `traits` that a user may want to know of, in words, separated by "; "
// ("names that differ only in case are one name; no permission bits; ..."); "" for none.
std::string DescribeLimits(const TargetTraits& traits);

}  // namespace korvisto
