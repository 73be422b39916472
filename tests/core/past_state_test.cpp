// The state of a folder at a past moment, told by the run folders and the copies' times: a history
// of real backups and cleans, read back at moments between its runs and within one, after a
// pruning, through links planted in the versions folder, and with a versions folder that keeps
// its versions as copies.
#include "core/runs/past_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/runs/backup_run.h"
#include "core/runs/clean_run.h"
#include "core/runs/restore_scan.h"
#include "core/runs/versions.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "support/wall_clock.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::NextSecond;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

// Sources get times long past, as files copied with their times have: the rule must not take a
// file's modification time for its backup.
constexpr std::time_t kOldTime = 1'600'000'000;

class PastStateTest : public testing::EngineFixture {
 protected:
  PastStateTest() { settings_.Versionen = versions(); }

  std::string versions() const { return versions_; }
  VersionPlaces Places(const std::string& name = "") const {
    return VersionPlacesOf(versions(), target(), "", name.empty() ? dir_ / "src" : src(name))
        .value();
  }
  // Writes src(name); each write gets a later old time, so that the backup sees the change.
  void Write(const std::string& name, const std::string& content) {
    WriteFile(src(name), content);
    SetMtime(src(name), kOldTime + 60 * ++writes_);
  }
  void Backup() {
    ScanSources();
    ASSERT_TRUE(RunBackup(engine_, 0));
    ASSERT_EQ(engine_.Tally.errors, 0);
  }
  // A clean with the root "/": the copies whose sources are gone are deleted.
  void Clean() {
    engine_.ResetFileList();
    CollectRestoreFiles(engine_, target(), "/", CopyLeftovers::kInclude);
    ASSERT_TRUE(RunClean(engine_, 0));
  }

  // Each file of `files` by its path, with the content that lies where the state says it lies.
  static std::map<std::string, std::string> ContentsOf(const PastState& state,
                                                       const std::vector<PastFile>& files) {
    std::map<std::string, std::string> contents;
    for (const PastFile& file : files) contents[file.path] = ReadFile(state.StoredContent(file));
    return contents;
  }

  std::string versions_ = dir_ / "versions";
  int writes_ = 0;
};

using Contents = std::map<std::string, std::string>;

// Changes, a deletion, a file deleted and made again, two changes between runs, a new file; each
// moment is the second in which the next step began (its run's stamp), and gives what the step
// before left; a pruned run folder takes its moments with it.
TEST_F(PastStateTest, EachMomentGivesWhatTheRunsBeforeItLeft) {
  const TDateTime first = NextSecond();
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    Write(name, std::string(name) + " 1");
  }
  Backup();
  EXPECT_EQ(StateAt(Places(), first + 1).outcome, StateOutcome::kNoHistory);

  std::vector<TDateTime> moments = {first};
  moments.push_back(NextSecond());
  Write("a.txt", "a.txt 2, longer");
  Backup();
  moments.push_back(NextSecond());
  fs::remove(src("b.txt"));
  Clean();
  moments.push_back(NextSecond());
  Write("b.txt", "b.txt made again");
  Write("c.txt", "c.txt 2, not backed up");
  Write("c.txt", "c.txt 3");
  Write("e.txt", "e.txt new");
  Backup();
  moments.push_back(NextSecond());
  Write("a.txt", "a.txt 3, longer still");
  Backup();
  moments.push_back(NextSecond());
  ASSERT_EQ(ListRunFolders(versions()).value().size(), 4u);

  struct Case {
    size_t moment;
    StateOutcome outcome;
    Contents files;
    std::vector<std::string> later;
  } cases[] = {
      {0, StateOutcome::kBeforeOldest, {}, {}},
      {1,
       StateOutcome::kTold,
       {{"/a.txt", "a.txt 1"}, {"/b.txt", "b.txt 1"}, {"/c.txt", "c.txt 1"}, {"/d.txt", "d.txt 1"}},
       {"/e.txt"}},
      {2,
       StateOutcome::kTold,
       {{"/a.txt", "a.txt 2, longer"},
        {"/b.txt", "b.txt 1"},
        {"/c.txt", "c.txt 1"},
        {"/d.txt", "d.txt 1"}},
       {"/e.txt"}},
      {3,
       StateOutcome::kTold,
       {{"/a.txt", "a.txt 2, longer"}, {"/c.txt", "c.txt 1"}, {"/d.txt", "d.txt 1"}},
       {"/b.txt", "/e.txt"}},
      {4,
       StateOutcome::kTold,
       {{"/a.txt", "a.txt 2, longer"},
        {"/b.txt", "b.txt made again"},
        {"/c.txt", "c.txt 3"},
        {"/d.txt", "d.txt 1"},
        {"/e.txt", "e.txt new"}},
       {}},
      {5,
       StateOutcome::kTold,
       {{"/a.txt", "a.txt 3, longer still"},
        {"/b.txt", "b.txt made again"},
        {"/c.txt", "c.txt 3"},
        {"/d.txt", "d.txt 1"},
        {"/e.txt", "e.txt new"}},
       {}},
  };
  const auto check = [&](const Case& c, StateOutcome outcome) {
    SCOPED_TRACE("moment " + std::to_string(c.moment) + " " + MomentText(moments[c.moment]));
    const PastState state = StateAt(Places(), moments[c.moment]);
    ASSERT_EQ(state.outcome, outcome) << StateRefusalText(state);
    EXPECT_TRUE(state.unread.empty());
    if (outcome != StateOutcome::kTold) {
      EXPECT_NE(StateRefusalText(state).find(MomentText(state.oldest)), std::string::npos);
      return;
    }
    EXPECT_EQ(ContentsOf(state, state.files), c.files);
    std::vector<std::string> later;
    for (const PastFile& file : state.later) later.push_back(file.path);
    EXPECT_EQ(later, c.later);
  };
  for (const Case& c : cases) check(c, c.outcome);

  // Where the content lies now: the version of the run that replaced it, else the mirror.
  const PastState at_first = StateAt(Places(), moments[1]);
  std::vector<std::string> stamps;
  for (const PastFile& file : at_first.files) stamps.push_back(file.stamp);
  const std::vector<RunFolder> runs = ListRunFolders(versions()).value();
  EXPECT_EQ(stamps, (std::vector<std::string>{runs[0].name, runs[1].name, runs[2].name, ""}));
  EXPECT_EQ(at_first.Content(at_first.files[3]), copy_of("d.txt"));

  // A backup long after the second run folder prunes the first one, and its moment with it.
  VersionKeeping keeping{
      .folder = versions(), .days = 1, .start = runs[0].start + 1.0 + 0.5 / 86400};
  ASSERT_TRUE(PruneVersions(engine_, keeping));
  ASSERT_EQ(ListRunFolders(versions()).value().size(), 3u);
  check(cases[1], StateOutcome::kBeforeOldest);
  for (size_t moment = 2; moment < std::size(cases); ++moment)
    check(cases[moment], StateOutcome::kTold);
}

// A moment within a run: each file has its copy from before the run or from after it, as it
// stood then, and none is missing.
TEST_F(PastStateTest, AMomentWithinARunGivesEachFileAsItStoodThen) {
  Write("1.txt", "one before");
  Write("2.txt", "two before");
  Backup();
  Write("1.txt", "one after the run");
  Write("2.txt", "two after the run");
  // Once the run has made its first copy, the moment comes; the mirror then holds what stood.
  TDateTime moment = 0;
  std::map<std::string, std::string> in_mirror;
  host_.on_process_messages = [&] {
    if (moment != 0 || (ReadFile(copy_of("1.txt")) == "one before" &&
                        ReadFile(copy_of("2.txt")) == "two before")) {
      return;
    }
    moment = NextSecond();
    for (const char* name : {"1.txt", "2.txt"}) {
      in_mirror[std::string("/") + name] = ReadFile(copy_of(name));
    }
  };
  NextSecond();
  ScanSources();
  ASSERT_TRUE(RunBackup(engine_, 1));  // a pause after each copy lets the host in
  host_.on_process_messages = nullptr;
  ASSERT_NE(moment, 0);
  // The moment lies between the run's two copies.
  ASSERT_EQ(std::ranges::count_if(
                in_mirror, [](const auto& file) { return file.second.ends_with("after the run"); }),
            1);
  ASSERT_EQ(ListRunFolders(versions()).value().size(), 1u);
  const PastState state = StateAt(Places(), moment);
  ASSERT_EQ(state.outcome, StateOutcome::kTold) << StateRefusalText(state);
  EXPECT_EQ(ContentsOf(state, state.files), in_mirror);
  EXPECT_TRUE(state.later.empty());
}

// A source file is a state of its own; a link kept as one is an entry of the state, never
// followed; a link on the way to the place in a run folder holds nothing, and is said.
TEST_F(PastStateTest, AFileIsAStateOfItsOwnAndLinksAreNeverFollowed) {
  WriteFile(dir_ / "outside/sub/planted.txt", "not the backup's");
  Write("sub/a.txt", "first");
  Backup();
  const TDateTime before = NextSecond();
  Write("sub/a.txt", "second, longer");
  Backup();
  const std::vector<RunFolder> runs = ListRunFolders(versions()).value();
  ASSERT_EQ(runs.size(), 1u);
  // The run folder's level "sub" of another source folder is a link to a folder outside.
  const std::string kept = versions() + "/" + runs[0].name + dir_.path() + "/src";
  fs::create_directory_symlink(dir_ / "outside/sub", kept + "/other");
  fs::create_directory_symlink(dir_ / "outside", kept + "/linked");

  const PastState file = StateAt(Places("sub/a.txt"), before);
  ASSERT_EQ(file.outcome, StateOutcome::kTold);
  ASSERT_EQ(file.files.size(), 1u);
  EXPECT_EQ(file.files[0].path, "");
  EXPECT_EQ(file.Source(file.files[0]), src("sub/a.txt"));
  EXPECT_EQ(ReadFile(file.StoredContent(file.files[0])), "first");

  const PastState folder = StateAt(Places(), before);
  std::vector<std::pair<std::string, EntryKind>> entries;
  for (const PastFile& entry : folder.files) entries.emplace_back(entry.path, entry.kind);
  // Links in a run folder are entries, links kept as links, never folders to enter; these, made
  // after the moment, count as backed up after it.
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, EntryKind>>{{"/sub/a.txt", EntryKind::kFile}}));
  std::vector<std::string> later;
  for (const PastFile& entry : folder.later) later.push_back(entry.path);
  EXPECT_EQ(later, (std::vector<std::string>{"/linked", "/other"}));

  const PastState through = StateAt(Places("other/planted.txt"), before);
  EXPECT_TRUE(through.files.empty());
  EXPECT_TRUE(through.later.empty());
  ASSERT_EQ(through.unread.size(), 1u);
  EXPECT_EQ(through.unread[0].reason.kind, Failure::Kind::kLinkOnTheWay);
  EXPECT_EQ(through.unread[0].path, kept + "/other/planted.txt");
}

// Versions on another file system are kept as copies, born in their run: such a version was
// backed up no later than its modification time says, and stands at the moments before its run.
TEST_F(PastStateTest, VersionsKeptAsCopiesStandByTheirModificationTime) {
  testing::ScopedEnv shm("TMPDIR", "/dev/shm");
  const testing::TempDir other;
  struct stat here, there;
  if (stat(dir_.path().c_str(), &here) != 0 || stat(other.path().c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  versions_ = other / "versions";
  settings_.Versionen = versions_;
  Write("a.txt", "one");
  Backup();
  const TDateTime before = NextSecond();
  Write("a.txt", "two, longer");
  Backup();
  const PastState state = StateAt(Places(), before);
  ASSERT_EQ(state.outcome, StateOutcome::kTold) << StateRefusalText(state);
  ASSERT_EQ(state.files.size(), 1u);
  EXPECT_FALSE(state.files[0].stamp.empty());
  EXPECT_EQ(ReadFile(state.StoredContent(state.files[0])), "one");
  EXPECT_EQ(state.files[0].backed_up, TimespecToDateTime(state.files[0].modified));
}

}  // namespace
}  // namespace korvisto
