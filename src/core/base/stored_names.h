// How names that a file system refuses are stored there all the same: each refused character
// becomes a look-alike that the file system takes, and comes back as it was.
//
// Under NameRules `rules` (name_rules.h), StoredName maps, and only where `rules` refuse it:
//
//   | in the name                            | stored as                                    |
//   |----------------------------------------|----------------------------------------------|
//   | " * : < > ? \ |                        | ＂ ＊ ： ＜ ＞ ？ ＼ ｜ (U+FF02 … U+FF5C)      |
//   | a control character, bytes 1 to 31     | its picture, U+2401 to U+241F (␁ … ␟)        |
//   | "." or " " as the name's last character| ． (U+FF0E) or ␠ (U+2420)                    |
//   | a byte that is not part of valid UTF-8 | ‛ (U+201B) and its value in two upper-case   |
//   |                                        | hex digits: caf\xE9 → caf‛E9                 |
//
// A name that holds one of those look-alikes already (only those that the rules produce: ．
// and ␠ as the last character alone) keeps it behind the quote ‛: "a：b" stored where ":" is
// refused is "a‛：b". A ‛ of the name is quoted (‛‛) only where what follows it would read as
// quoted (a ‛, a look-alike, or two upper-case hex digits of a byte from 80 up where UTF-8 is
// needed); elsewhere it stands for itself. So SourceName(StoredName(name)) == name for every
// byte string, and where the rules refuse nothing both are the name itself.
//
// SourceName reads any stored name: a look-alike not quoted stands for the character it
// replaces, a ‛ that quotes nothing stands for itself, everything else for itself. A name that
// someone put into a backup by hand thus reads as itself as long as it holds no look-alike
// (which reads as the refused character, as the copy of such a source would be stored). Only a
// stored name with a ‛ where StoredName puts none ("‛‛x", or ‛C3‛A9 for the valid "é") is no
// name that StoredName gives for any source: IsStoredName tells those apart, and scans of a
// backup leave them alone rather than read them as another file's copy.
//
// A stored name may be up to five times as long as its source; a file system takes no name
// longer than kNameMax bytes, and a copy whose stored name would be longer cannot be made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/name_rules.h"

namespace korvisto {

// The longest name, in bytes, that a Linux file system takes (NAME_MAX).
inline constexpr size_t kNameMax = 255;

// Whether `name` is stored under `rules` as something else: false at once where the rules
// refuse nothing.
bool NeedsStoredName(std::string_view name, const NameRules& rules);

// The name under which `name` (one name: no "/", no NUL) is stored where `rules` hold.
std::string StoredName(std::string_view name, const NameRules& rules);

// The source name that the stored name `stored` stands for (see above).
std::string SourceName(std::string_view stored, const NameRules& rules);

// Whether `stored` is a name that StoredName gives for some source name.
bool IsStoredName(std::string_view stored, const NameRules& rules);

// A folder below which the names of files are stored by rules of their own: the backup on an
// exFAT stick, the versions folder on another disk. Paths above and at `base` are the user's
// and stay as they are.
class StoredTree {
 public:
  StoredTree() = default;  // maps nothing
  // `base`: the folder, ending in "/".
  StoredTree(std::string base, NameRules rules);

  const std::string& base() const { return base_; }
  const NameRules& rules() const { return rules_; }
  // Whether some name below base is stored as something else.
  bool MapsNames() const { return maps_; }

  // The path at which the file `path` lies on disk: each name of `path` below base stored by
  // StoredName. `path` itself, with nothing copied, when no name of it is mapped (always where
  // the rules refuse nothing, and for paths not below base); else the path, built in `scratch`.
  const std::string& StoredPath(const std::string& path, std::string& scratch) const;

 private:
  std::string base_;
  NameRules rules_;
  bool maps_ = false;
};

// The folders below which a run reads files of the backup, each with how it stores names: the
// backup's folder, and for a restore of a past state (past_state.h) the versions folder too, which
// lies on a file system of its own. No path lies below two of them.
class StoredTrees {
 public:
  StoredTrees() = default;                                // none
  StoredTrees(StoredTree tree) { Add(std::move(tree)); }  // NOLINT: one folder converts
  // Adds `tree`; a tree without a base is none and is not added.
  void Add(StoredTree tree) {
    if (!tree.base().empty()) trees_.push_back(std::move(tree));
  }

  const std::vector<StoredTree>& trees() const { return trees_; }

  // The tree below whose base `path` lies; nullptr for none.
  const StoredTree* Of(std::string_view path) const;

  // StoredTree::StoredPath of `path` by the tree that it lies below; `path` itself below none.
  const std::string& StoredPath(const std::string& path, std::string& scratch) const;

 private:
  std::vector<StoredTree> trees_;
};

}  // namespace korvisto
