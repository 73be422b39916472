// Looking at the copies of a walked folder's files during a backup scan.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/stored_names.h"
#include "core/platform/file_system.h"
#include "core/platform/stat_ahead.h"
#include "core/platform/target_folder.h"

namespace korvisto {

// The copies below the backup folder `base` of the files of the folders a walk enters. The
// copies' folder of each walked folder is opened once, as TargetFolder opens it (never through
// a link below the base, nothing created), and each copy is looked at relative to it, so that a
// lookup gives what RunTarget::Look would give for the copy's path. Used by one thread at a time.
class CopyLookup {
 public:
  // `place`: the folder of the backup (ending in "/") that holds the copies of the files of a
  // walked folder (ending in "/"); safe to call from any thread.
  using Place = std::function<std::string(const std::string& folder)>;

  // `names`: how names are stored below `base` (TargetFolder); a lookup takes a file's source
  // name and looks at its stored one.
  CopyLookup(std::string base, Place place, NameRules names = {});

  // Opens the copies' folder of the walked folder `folder`, in place of the one before.
  void EnterFolder(const std::string& folder);

  // The entry at the copy's place of the file `name` of the folder entered, a link not
  // followed, its device and inode left 0 (ScanFacts::copy); nullopt when nothing is there or the
  // copies' folder could not be opened.
  std::optional<FileStat> Look(const std::string& name) const;

  // Has `ahead` look at the copies' places of the files `names` of the walked folder `folder`
  // before they are looked up (StatAhead), by their stored paths. Safe to call from any thread:
  // it uses nothing that EnterFolder changes.
  void LookAhead(StatAhead& ahead, const std::string& folder, std::vector<std::string> names) const;

 private:
  NameRules names_;
  StoredTree stored_;
  TargetFolder folders_;
  Place place_;
  int fd_ = -1;  // held by folders_
};

}  // namespace korvisto
