// The content check of a run on two threads: a helper thread digests the sources of the coming
// catalogue entries ahead, in catalogue order, while the run's own thread digests each entry's
// copy when the run checks it. So both cores read and digest, for files of every size, and the
// run waits for a source's digest only when the helper has not got that far.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/base/stored_names.h"
#include "core/platform/failure.h"
#include "core/scan/catalogue.h"

namespace korvisto {

// How far the helper of a ContentPrefetch may run ahead of the entry last checked.
struct ContentLookahead {
  int32_t entries = 64;        // entries looked at and not yet checked or passed
  int64_t bytes = 64LL << 20;  // lengths of the sources digested and not yet checked
};

class ContentPrefetch {
 public:
  // Starts the helper at entry `first` of the entries 0 to `count` - 1 of `list`, which must not
  // change while this object lives. For each entry in order, the helper takes the length of the
  // copy (Destname; ContentCheckLength) and, when it is above 4 bytes, digests the source
  // (FileName), keeping the digest or the failure for the check. An entry that needs no digest
  // after all costs its source's reading ahead and nothing else. Files below backup.base() are
  // read at their stored paths (StoredTree::StoredPath).
  ContentPrefetch(const Catalogue& list, int32_t count, int32_t first,
                  ContentLookahead lookahead = {}, StoredTree backup = {});

  // Stops the helper (a digest under way is given up before its next block) and waits for it.
  // Digests and failures not taken are dropped. No file is read on its behalf afterwards.
  ~ContentPrefetch();

  ContentPrefetch(const ContentPrefetch&) = delete;
  ContentPrefetch& operator=(const ContentPrefetch&) = delete;

  // Exactly what SameContent(entry.FileName, entry.Destname) yields or fails with
  // (content_hash.h), for `entry`, the entry `index` of the list: true at once when the copy is
  // now 4 bytes or shorter; else the copy is digested on the calling thread and compared with the
  // source's digest from the helper (waiting for it), and a failure to read the source comes
  // before one to read the copy. The source is digested on the calling thread after all where the
  // helper has nothing for the entry: its copy was short when the helper looked, `entry` is not
  // the list's entry `index`, or `index` was passed already or lies outside the entries given.
  //
  // Entries are checked in rising order, some of them or all; checking entry `index` drops what
  // the helper holds for the entries before it and lets it run ahead from there. A source that
  // changes between the helper's reading and the check is compared as the helper read it, at
  // most the lookahead before the check.
  Result<bool> SameContent(int32_t index, const Dateirec& entry);

 private:
  // What the helper found for one entry.
  struct Slot {
    std::string file_name;  // the entry's paths, to tell that a check is about this entry
    std::string dest_name;
    // The source's digest or why there is none; nullopt when the copy was 4 bytes or shorter
    // when the helper looked, or could not be looked at.
    std::optional<Result<std::string>> digest;
    int64_t length = 0;  // of the source, as the scan found it
  };

  void Run();
  // Waits until the helper may look at its next entry; returns that entry, or -1 to end.
  int32_t NextEntry();
  Slot Look(int32_t index);
  // Forgets the slots before `index` and gives up a digest under way for one of them. Requires
  // the lock.
  void PassTo(int32_t index);

  const Catalogue& list_;
  const int32_t count_;
  const ContentLookahead lookahead_;
  const StoredTree backup_;

  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t next_;             // the entry the helper looks at next
  int32_t looking_at_ = -1;  // the entry the helper is looking at; -1: none
  int32_t passed_;           // entries below it will not be checked
  std::map<int32_t, Slot> slots_;
  int64_t slot_bytes_ = 0;  // lengths of the digested sources in slots_
  bool ending_ = false;
  std::atomic<bool> stop_digest_ = false;

  std::thread helper_;  // last: starts when everything it uses is there
};

}  // namespace korvisto
