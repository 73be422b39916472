// The content check of a run on threads of its own: helpers digest the files of the coming
// catalogue entries ahead, in catalogue order, so that the check of an entry mostly finds its
// digests ready. With one helper, it digests the sources while the run's own thread digests each
// entry's copy when the run checks it; with more, the helpers digest sources and copies, many
// files side by side (each file on one thread), so that every core reads and digests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/stored_names.h"
#include "core/platform/failure.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"
#include "core/scan/catalogue.h"

namespace korvisto {

// How far the helpers of a ContentPrefetch may run ahead of the entry last checked. While one
// helper digests a large file, the others go on with the small files after it: a few entries
// ahead, they would soon wait for it (1024 against 64 took a verify of 20 000 files, 1 GiB with
// 14 large ones, from 1.2 to 0.9 s on 15 threads).
struct ContentLookahead {
  int32_t entries = 1024;      // entries looked at and not yet checked or passed
  int64_t bytes = 64LL << 20;  // lengths of the sources digested in order and not yet checked
  // With copies digested ahead: how far ahead a large file (kLargeDigest or longer) may be taken
  // out of order, and so far ahead its digests may be made.
  int32_t large_entries = 4096;
};

class ContentPrefetch {
 public:
  // Starts the helpers at entry `first` of the entries 0 to `count` - 1 of `list`, which must not
  // change while this object lives: one helper that digests sources when `threads` is below 3
  // (two threads, the run's and the helper, then keep two processors busy, as more helpers would
  // only take turns on them), else `threads` helpers that digest sources and copies. The helpers
  // take the entries in order, each the next one not taken; with copies digested ahead, a helper
  // takes a large entry (a source of kLargeDigest or more, as the list tells) within
  // lookahead.large_entries first, so that its two long digests run while the others digest
  // the entries before it, and the check does not wait for them alone. For each, a helper looks at
  // the copy (Destname; ContentCheckEntry) and, when it is above 4 bytes, digests the source
  // (FileName), and with copies digested ahead the copy after it, keeping the digests or the
  // failures for the check. An entry that needs no digest after all costs its files' reading ahead
  // and nothing else. Files below a folder of `backup` are read at their stored paths
  // (StoredTrees::StoredPath). Every read of a copy, the helpers' and the check's alike, takes it
  // from where `copies` says: with ReadFrom::kDrive, each read drops the copy from the page cache
  // first (HashFile), so that no read ahead leaves a copy in the cache for the check to find.
  ContentPrefetch(const Catalogue& list, int32_t count, int32_t first,
                  ContentLookahead lookahead = {}, StoredTrees backup = {}, int threads = 1,
                  ReadFrom copies = ReadFrom::kCache);

  // Stops the helpers (a digest under way is given up before its next block) and waits for
  // them. Digests and failures not taken are dropped. No file is read on their behalf afterwards.
  ~ContentPrefetch();

  static constexpr int64_t kLargeDigest = 1 << 20;

  ContentPrefetch(const ContentPrefetch&) = delete;
  ContentPrefetch& operator=(const ContentPrefetch&) = delete;

  // Exactly what SameContent(entry.FileName, entry.Destname, copies) yields or fails with
  // (content_hash.h), for `entry`, the entry `index` of the list: true at once when the copy is
  // now 4 bytes or shorter; else the source's digest from the helpers (waiting for it) is
  // compared with the copy's, and a failure to read the source comes before one to read the
  // copy. The copy's digest is taken on the calling thread with one helper; with more, it is the
  // helper's where the copy is the same entry now (kind, size, time, device and inode) as when
  // the helper looked, else it is taken on the calling thread. The source is digested on the
  // calling thread after all where the helpers have nothing for the entry: its copy was short
  // when a helper looked, `entry` is not the list's entry `index`, or `index` was passed already
  // or lies outside the entries given.
  //
  // Entries are checked in rising order, some of them or all; checking entry `index` drops what
  // the helpers hold for the entries before it and lets them run ahead from there. A source that
  // changes between a helper's reading and the check is compared as the helper read it, at most
  // the lookahead before the check.
  Result<bool> SameContent(int32_t index, const Dateirec& entry);

 private:
  // What a helper found for one entry.
  struct Slot {
    std::string file_name;  // the entry's paths, to tell that a check is about this entry
    std::string dest_name;
    // The source's digest or why there is none; nullopt when the copy was 4 bytes or shorter
    // when the helper looked, or could not be looked at.
    std::optional<Result<std::string>> digest;
    // With copies digested ahead, beside `digest`: the copy's digest or why there is none, and
    // the copy as the helper found it before reading it.
    std::optional<Result<std::string>> copy_digest;
    FileStat copy;
    int64_t length = 0;    // of the source, as the scan found it
    bool in_order = true;  // taken in order: its digested length counts towards lookahead.bytes
  };
  struct Helper {
    int32_t looking_at = -1;   // the entry it is looking at; -1: none
    bool taken_early = false;  // that entry was taken by TakeLarge
    std::atomic<bool> stop_digest = false;
    std::thread thread;
  };

  void Run(Helper& helper);
  // Waits until `helper` may look at the next entry; returns that entry, or -1 to end.
  int32_t NextEntry(Helper& helper);
  // With copies digested ahead, the first large entry not taken yet within
  // lookahead.large_entries, now taken; -1 when there is none. Requires the lock.
  int32_t TakeLarge();
  Slot Look(int32_t index, const std::atomic<bool>& stop) const;
  // Forgets the slots before `index` and gives up the digests under way for them. Requires the
  // lock.
  void PassTo(int32_t index);
  // The digest of the copy `path`, found now as `now`: the helper's from `slot` where it looked
  // at the same entry, else taken here.
  Result<std::string> CopyDigest(const std::optional<Slot>& slot, const std::string& path,
                                 const FileStat& now) const;

  const Catalogue& list_;
  const int32_t count_;
  const ContentLookahead lookahead_;
  const StoredTrees backup_;
  const bool copies_ahead_;
  const ReadFrom copies_;

  std::mutex mutex_;
  // Each waiter waits on its own: a helper's digest wakes the check, a check's pass wakes
  // helpers, and neither wakes every thread, which with many helpers would cost more than the
  // digests of small files.
  std::condition_variable room_;   // an entry may be taken (helpers wait)
  std::condition_variable ready_;  // a digest is kept (the check waits)
  int32_t next_;                   // the entry the helpers look at next
  int32_t passed_;                 // entries below it will not be checked
  int32_t large_next_;             // where TakeLarge looks next
  std::set<int32_t> taken_early_;  // large entries at or after next_ taken by TakeLarge
  std::map<int32_t, Slot> slots_;
  int64_t slot_bytes_ = 0;  // lengths of the digested sources in slots_
  bool ending_ = false;

  std::vector<std::unique_ptr<Helper>> helpers_;  // their threads start last, in the constructor
};

}  // namespace korvisto
