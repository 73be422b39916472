// The engine: the catalogue of files that a command works on and the state that scans and runs
// share.
//
// One Engine lives as long as the program (a fresh one in each test). Its state is read and
// written directly by the commands; the names are the program's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/index_set.h"
#include "core/base/locale_formats.h"
#include "core/base/stored_names.h"
#include "core/config/settings.h"
#include "core/platform/file_io.h"
#include "core/platform/target_traits.h"
#include "core/runs/copy_pool.h"
#include "core/runs/run_log.h"
#include "core/scan/catalogue.h"
#include "core/scan/content_prefetch.h"
#include "core/scan/dir_scan.h"
#include "core/scan/host.h"
#include "core/scan/run_event.h"

namespace korvisto {

class Engine {
 public:
  // `host` and `settings` must outlive the engine; the settings are read when a command starts,
  // so a change takes effect with the next command.
  Engine(Host& host, const Settings& settings, Locale locale);
  ~Engine();

  // Entries 0 to FileCount-1 are valid; the length grows by 1000 entries when it is full.
  // FileList[i] gives entry i as a Dateirec (catalogue.h).
  Catalogue FileList;
  int32_t FileCount = 0;
  int32_t FileIndex = 0;               // the entry the current run is at
  int32_t ResultCount = 0;             // files copied, deleted, or differences found
  std::atomic<bool> AbortRun = false;  // set to stop the current command (also by a signal)
  bool HashCheck = false;              // content check by digest, taken from the settings
  // Where the content check reads the copies (Destname) from: ReadFrom::kDrive while a compare
  // verifies what the drive holds (CompareCommand).
  ReadFrom CopiesFrom = ReadFrom::kCache;
  // The copies that the compare run's content checks read from the drive, and their bytes.
  int32_t DriveCopies = 0;
  int64_t DriveBytes = 0;
  int32_t FilePause = 0;     // milliseconds waited on entering each folder of a walk
  std::string IgnorePrefix;  // "" or a leading folder part ending in "/"
  // The folder a catalogue's entries are copied into, ending in "/": for a backup (and the
  // compare and clean that scan as a backup does) the target folder; for a restore the root
  // folder below which the source paths are re-created (for a restore of one folder, that
  // folder's place below the root).
  std::string TargetBase;
  // For a restore, the backup folder that the catalogue was scanned from, ending in "/" (for a
  // restore of one folder, that folder's copy in the backup); unused by the other commands.
  std::string SourceBase;
  // What the file system of the backup (the job list's target folder) can hold, probed when a
  // command starts (ProbeTarget); how names are stored there follows from its NameRules.
  TargetTraits BackupTraits;
  // What the last backup into the same folder found it cannot hold (known_target.h): a refusal
  // of an attribute it names was told then and is not told again.
  TargetTraits KnownBackupTraits;
  // The backup's folder (ending in "/") with the names of BackupTraits: every path that the
  // catalogue and the log hold names files by their source names, and each is stored below this
  // folder as BackupNames.StoredPath says. Maps nothing until a command probed the backup.
  StoredTree BackupNames;
  // The versions folder (ending in "/") with how its file system stores names, where the
  // catalogue of a restore of a past state (past_state.h) reads kept versions; none (an empty
  // base) otherwise: ResetFileList clears it.
  StoredTree VersionNames;
  // The folders below which the catalogue's backup files lie, with how each stores names:
  // BackupNames, and VersionNames where it is set.
  StoredTrees BackupTrees() const {
    StoredTrees trees(BackupNames);
    trees.Add(VersionNames);
    return trees;
  }
  // BackupTrees().StoredPath(path, scratch), without making the trees.
  const std::string& StoredPath(const std::string& path, std::string& scratch) const {
    const bool version = !VersionNames.base().empty() && path.starts_with(VersionNames.base());
    return (version ? VersionNames : BackupNames).StoredPath(path, scratch);
  }
  // How many threads make a run's copies beside it (RunTarget::StartCopy, copy_pool.h); below 2,
  // the run's own thread makes them. The content check digests ahead on as many (SameContent).
  // Set by the commands (ChooseCopyThreads; a compare as its backup would).
  int CopyThreads = 0;
  std::vector<std::string> ExcludedFolders;
  RunLog RunMessages;
  // The file that keeps the date of the last backup and the drives it wrote to (backup_date.h):
  // the commands judge their folders by it (LoadDriveFacts); "" for none.
  std::string BackupDateFile;
  RunTally Tally;  // what the current command did, counted from its events

  Host& host() const { return host_; }
  const Settings& settings() const { return settings_; }
  const Locale& locale() const { return locale_; }

  // Empties the catalogue, clears the three counters, the tally, VersionNames and the drive's
  // counts, takes HashCheck from the settings and reads copies as any file (CopiesFrom kCache).
  void ResetFileList();

  // The folder walk of the engine's scans: ScanTree (dir_scan.h) of `folder` for files matching
  // `mask` with the engine's FilePause and host, as `rules` say. Before each file found it lets
  // the host process messages when 100 ms have passed since the walk started or last did so, so
  // that a walk over many files stays responsive.
  void WalkFolder(const std::string& folder, const std::string& mask, const WalkRules& rules,
                  const EntryCallback& entry);

  // Reports what a scan or run did: counts the event in Tally, adds its log line (FormatLogLine,
  // stamped now) to RunMessages, then hands the event and its line to every listener, in the
  // order they were added.
  void Report(const RunEvent& event);

  // Holds back the run's events from now on until `job`, a copy of `bytes` handed to `pool`
  // (copy_pool.h), is done: then its `finish` runs, which reports its own events, and the events
  // held after it follow, so that the log keeps the catalogue's order while copies are made beside
  // the run. RunCatalogue reports what is done after each entry and waits for every copy at its
  // end, also when it was stopped. No more than kHeldCopies copies of kHeldBytes in all (but for
  // one) are waiting to be made or being made, about a second's work: a stop ends within that.
  // Copies made wait only for those before them, which costs no time at a stop: up to
  // kHeldInOrder copies are held in all, so that a large file does not hold up the files after it.
  void HoldEvents(std::shared_ptr<CopyJob> job, int64_t bytes, CopyPool& pool);
  static constexpr size_t kHeldCopies = 256;
  static constexpr int64_t kHeldBytes = 64 << 20;
  static constexpr size_t kHeldInOrder = 4096;

  // The entry that the log has come to, which progress displays show: FileIndex, or while events
  // are held back (HoldEvents), the entry of the first one held.
  int32_t ShownIndex() const;

  // Reports `failure` as kError of `run` for `entry`, naming both its files.
  void ReportEntryFailure(RunKind run, const Dateirec& entry, const Failure& failure);

  using RunEventListener = std::function<void(const RunEvent& event, const std::string& line)>;
  // `listener` hears every event from now on, for the engine's lifetime.
  void AddListener(RunEventListener listener);

  // Appends the file `name` of the folder pair `folder` (Catalogue::AddFolder) as entry
  // FileCount, of the kind `kind` (Catalogue::Set), growing FileList by 1000 entries when it is
  // full, and counts it.
  void AppendEntry(Catalogue::FolderIndex folder, std::string_view name, const timespec& time,
                   int64_t length, EntryKind kind = EntryKind::kFile);

  // The place that a scan gives the files of one walked folder: the folder, less the file name,
  // that the scan's per-file place of `path` + name would be, for every name.
  using FolderPlace = std::function<std::string(const std::string& path)>;

  // The append of the entry callbacks: appends the file `rec` of the walked folder `path` (ending
  // in "/"), FileName `path` + its name and Destname `place(path)` + its name, of its kind
  // (SearchRec::Kind). A folder pair is
  // added once for the files of one folder that come one after another within one walk (each
  // WalkFolder starts afresh, as does ResetFileList), so `place` is asked once per folder, and what
  // it reads must not change while the files of a folder come in. The entry keeps rec.Facts
  // (Catalogue::SetFacts) unless an earlier walk since ResetFileList gave files of a folder with
  // the same place: those facts may predate a copy that the run makes of the earlier entry.
  void AppendFile(const std::string& path, const SearchRec& rec, const FolderPlace& place);

  // The content check of `entry`, the entry at FileIndex: exactly what
  // SameContent(entry.FileName, entry.Destname, CopiesFrom) yields or fails with (content_hash.h),
  // each file below the backup read at its stored path (BackupNames). Within
  // RunCatalogue, the first check of a run starts a ContentPrefetch at FileIndex with CopyThreads
  // threads, which then digests the files of the coming entries ahead until the loop ends.
  Result<bool> SameContent(const Dateirec& entry) const;

 private:
  friend bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                           const std::function<bool(int32_t)>& step,
                           const std::function<bool()>& conclude);

  Host& host_;
  const Settings& settings_;
  Locale locale_;
  std::vector<RunEventListener> listeners_;
  // The folder pair of the walked folder whose files are being appended; none between walks.
  std::optional<Catalogue::FolderIndex> walked_folder_;
  std::string walked_path_;  // its read folder
  bool walked_folder_keeps_facts_ = false;
  // The folder pairs of FileList of the first folder of each place whose files have been
  // appended since ResetFileList, by the hash of their write folder with single delimiters.
  IndexSet places_;
  // What HoldEvents keeps back, in order: an event, or a copy whose `finish` reports.
  struct Held {
    int32_t index;  // the entry at which it was held
    RunEvent event;
    std::shared_ptr<CopyJob> job;  // set for a copy
  };
  // Reports the held events and the copies that are done, from the first on; with `wait`, waits
  // for a copy that is not done, else stops there.
  void ReportHeld(bool wait);
  // Waits for the held copy `job`, letting the host process messages meanwhile; a stop asked for
  // then skips the copies that have not begun (CopyPool::Stop).
  void WaitForCopy(const CopyJob& job);
  std::deque<Held> held_;
  size_t held_copies_ = 0;
  CopyPool* held_pool_ = nullptr;
  bool reporting_held_ = false;
  int32_t reporting_index_ = 0;  // the entry of the held event being reported
  // Whether RunCatalogue is taking the catalogue, and its content prefetch once a check began.
  bool in_run_ = false;
  mutable std::unique_ptr<ContentPrefetch> prefetch_;
};

// The loop of every run of kind `run`: hands the memory that the scan freed back to the system
// (ReturnFreedMemory), sets FileIndex to 0, reports kRunStarted, takes the entries from FileIndex
// 0 to FileCount - 1 with `step`, waits `pause_ms` after each entry for which `step` returns true
// (acted upon) with DelayWithMessages (dir_scan.h), so messages are processed while it waits, and
// lets the host process messages after every 100th entry and after any entry that ends 100 ms or
// more after the loop started or last did so (also in runs of fewer than 100 entries, whose
// progress timer then ticks). Then, whether it reached the end or stopped on AbortRun (after the
// current entry), it hands the memory freed meanwhile back to the system and calls `conclude`
// (when given), which finishes what the run wrote and returns whether that succeeded. Reports
// kRunFinished with ResultCount when it reached the end, kRunStopped when it stopped, then
// kNotStoredSummary when Tally counts names not stored. Returns whether it reached the end and
// `conclude` succeeded.
bool RunCatalogue(Engine& engine, RunKind run, int32_t pause_ms,
                  const std::function<bool(int32_t)>& step,
                  const std::function<bool()>& conclude = {});

// The caption of the run of kind `run` at the entry that the log has come to: kAtFile,
// ShownIndex of FileCount.
Caption AtFileCaption(const Engine& engine, RunKind run);

// The caption of the run of kind `run` once it went through its entries: kFinished, ResultCount
// of FileIndex, with the Tally.
Caption FinishCaption(const Engine& engine, RunKind run);

// Looks at every entry from 0 to FileCount - 1 with `look` before a run, as RunCatalogue lets
// the host process messages (after every 100th entry and whenever 100 ms have passed), with no
// pause and no lines of its own; FileIndex is the entry at hand, and one past the last entry
// looked at in the end. Stops after that entry when AbortRun is set meanwhile.
// Returns whether it reached the end.
bool LookAtCatalogue(Engine& engine, const std::function<void(int32_t)>& look);

}  // namespace korvisto
