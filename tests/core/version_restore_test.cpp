// The versions of one source file or folder: what is listed and how each stands to the mirror's
// copy, and a version written back, to its place (the current file kept, the mirror following)
// or elsewhere.
#include "core/runs/version_restore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/folder_lock.h"
#include "core/runs/backup_run.h"
#include "core/runs/commands.h"
#include "core/runs/versions.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/lock_holders.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::FaultOs;
using testing::OsCall;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

constexpr std::time_t kFirstTime = 1'600'000'000;

class VersionRestoreTest : public testing::EngineFixture {
 protected:
  VersionRestoreTest() { settings_.Versionen = versions(); }

  std::string versions() const { return dir_ / "versions"; }
  VersionPlaces Places(std::string_view name) const {
    const std::optional<VersionPlaces> places =
        VersionPlacesOf(versions(), target(), "", std::string(src(name)));
    EXPECT_TRUE(places.has_value()) << name;
    return places.value_or(VersionPlaces{});
  }
  std::vector<std::string> Runs() const {
    std::vector<std::string> names;
    for (const RunFolder& run : ListRunFolders(versions()).value()) names.push_back(run.name);
    return names;
  }
  // Writes `content` into src(name) with the time `time`, and backs the tree up.
  void ChangeAndBackUp(std::string_view name, const std::string& content, std::time_t time) {
    WriteFile(src(name), content);
    SetMtime(src(name), time);
    ScanSources();
    ASSERT_TRUE(RunBackup(engine_, 0));
  }
  // Three backups of src(name): "one", "two", "three"; the first two kept as versions.
  std::vector<KeptVersion> ThreeStates(std::string_view name) {
    ChangeAndBackUp(name, "one", kFirstTime);
    ChangeAndBackUp(name, "two!", kFirstTime + 60);
    ChangeAndBackUp(name, "three", kFirstTime + 120);
    return ListKeptVersions(Places(name));
  }

  // Run locks lie in the per-user folders: the test's own, not the real ones.
  testing::FakeHome home_;
};

TEST_F(VersionRestoreTest, ListsEachKeptVersionOfAFileOrAFolderAgainstTheMirror) {
  const std::vector<KeptVersion> kept = ThreeStates("docs/a.txt");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(Runs().size(), 2u);
  struct Row {
    const char* content;
    int64_t size;
    std::time_t time;
  } rows[] = {{"one", 3, kFirstTime}, {"two!", 4, kFirstTime + 60}};
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(rows[i].content);
    EXPECT_EQ(kept[i].stamp, Runs()[i]);
    EXPECT_EQ(kept[i].source, src("docs/a.txt"));
    EXPECT_EQ(kept[i].copy, copy_of("docs/a.txt"));
    EXPECT_EQ(ReadFile(kept[i].path), rows[i].content);
    EXPECT_EQ(kept[i].size, rows[i].size);
    EXPECT_EQ(kept[i].modified, TimespecToDateTime({rows[i].time, 0}));
    EXPECT_EQ(kept[i].mirror, MirrorCopy::kDiffers);
  }

  // The mirror's copy as the mirror may stand to a version: the same file under another time
  // (then read), another content of the same length, or none.
  const struct {
    const char* state;
    std::string copy;  // "": no copy
    std::time_t time;
    MirrorCopy expected;
  } mirrors[] = {
      {"same content, same time", "one", kFirstTime, MirrorCopy::kSame},
      {"same content, other time", "one", kFirstTime + 5, MirrorCopy::kSame},
      {"other content, same length", "uno", kFirstTime + 5, MirrorCopy::kDiffers},
      {"no copy", "", 0, MirrorCopy::kMissing},
  };
  for (const auto& m : mirrors) {
    SCOPED_TRACE(m.state);
    fs::remove(copy_of("docs/a.txt"));
    if (!m.copy.empty()) {
      WriteFile(copy_of("docs/a.txt"), m.copy);
      SetMtime(copy_of("docs/a.txt"), m.time);
    }
    EXPECT_EQ(ListKeptVersions(Places("docs/a.txt")).front().mirror, m.expected);
  }

  // The folder lists the versions of the files below it, by run and path; a file of another
  // folder is not among them.
  ChangeAndBackUp("docs/sub/b.txt", "b1", kFirstTime);
  ChangeAndBackUp("docs/sub/b.txt", "b2", kFirstTime + 60);
  ChangeAndBackUp("other/c.txt", "c1", kFirstTime);
  ChangeAndBackUp("other/c.txt", "c2", kFirstTime + 60);
  std::vector<std::string> sources;
  for (const KeptVersion& v : ListKeptVersions(Places("docs"))) sources.push_back(v.source);
  EXPECT_EQ(sources, (std::vector<std::string>{src("docs/a.txt"), src("docs/a.txt"),
                                               src("docs/sub/b.txt")}));
  EXPECT_TRUE(ListKeptVersions(Places("docs/none.txt")).empty());
  EXPECT_FALSE(VersionPlacesOf(versions(), target(), "", "/"));
}

// A run folder reached through a link, or a version that is a link, is no version: what it
// points to is never listed or restored.
TEST_F(VersionRestoreTest, NothingIsTakenThroughALink) {
  const std::string first_run = ThreeStates("a.txt").front().stamp;
  const std::string below = Places("a.txt").below_target;
  WriteFile(dir_ / "planted" + below, "planted");
  fs::create_directory_symlink(dir_ / "planted", versions() + "/2001-01-01_000000");
  const std::string linked_run = versions() + "/2001-01-02_000000" + below;
  fs::create_directories(fs::path(linked_run).parent_path());
  fs::create_symlink(dir_ / "planted" + below, linked_run);

  EXPECT_EQ(ListKeptVersions(Places("a.txt")).size(), 2u);
  const FoundVersion through_folder = FindKeptVersion(Places("a.txt"), "2001-01-01_000000");
  EXPECT_FALSE(through_folder.version);
  EXPECT_TRUE(through_folder.through_link);
  EXPECT_FALSE(FindKeptVersion(Places("a.txt"), "2001-01-02_000000").version);
  const FoundVersion found = FindKeptVersion(Places("a.txt"), first_run);
  ASSERT_TRUE(found.version);
  EXPECT_EQ(ReadFile(found.version->path), "one");
}

// Back at its own place, the version replaces the source and the mirror's copy; whatever the
// source held is kept as a version, also a change that no backup has seen yet.
TEST_F(VersionRestoreTest, InPlaceTheCurrentFileIsKeptAndTheMirrorFollows) {
  enum class Source { kAsBackedUp, kChangedSince, kDeleted };
  const struct {
    const char* name;
    Source source;
    std::vector<std::string> kept_now;  // the contents kept by the restore, in run order
  } cases[] = {
      {"as backed up", Source::kAsBackedUp, {"three"}},
      {"changed since", Source::kChangedSince, {"three", "four, unsaved"}},
      {"deleted", Source::kDeleted, {"three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(versions());
    fs::remove_all(target());
    fs::create_directories(target());
    const std::string name = std::string(c.name) + "/a.txt";
    const KeptVersion first = ThreeStates(name).front();
    if (c.source == Source::kChangedSince) {
      WriteFile(src(name), "four, unsaved");
      SetMtime(src(name), kFirstTime + 180);
    } else if (c.source == Source::kDeleted) {
      fs::remove(src(name));
    }
    const size_t runs_before = Runs().size();

    EXPECT_EQ(RestoreKeptVersion(engine_, target(), first, "/", src(name)),
              VersionRestoreOutcome::kRestored);
    EXPECT_EQ(ReadFile(src(name)), "one");
    EXPECT_EQ(ReadFile(copy_of(name)), "one");
    std::vector<std::string> kept_now;
    const std::vector<std::string> runs = Runs();
    for (size_t i = runs_before; i < runs.size(); ++i) {
      kept_now.push_back(ReadFile(versions() + "/" + runs[i] + Places(name).below_target));
    }
    EXPECT_EQ(kept_now, c.kept_now);
    // The mirror now holds the version: the list says so, and a backup copies nothing.
    EXPECT_EQ(ListKeptVersions(Places(name)).front().mirror, MirrorCopy::kSame);
    ScanSources();
    ASSERT_TRUE(RunBackup(engine_, 0));
    EXPECT_EQ(engine_.ResultCount, 0);
    EXPECT_EQ(ReadFile(copy_of(name)), "one");
  }
}

// Elsewhere, the version is written to the given file, below a folder that need not exist;
// neither the source nor the mirror is touched, and no version is made.
TEST_F(VersionRestoreTest, ElsewhereOnlyTheGivenFileIsWritten) {
  const KeptVersion second = ThreeStates("a.txt").back();
  const size_t runs = Runs().size();
  const std::string place = dir_ / "restored/new/a.txt";
  EXPECT_EQ(RestoreKeptVersion(engine_, target(), second, dir_ / "restored", place),
            VersionRestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(place), "two!");
  EXPECT_EQ(ReadFile(src("a.txt")), "three");
  EXPECT_EQ(ReadFile(copy_of("a.txt")), "three");
  EXPECT_EQ(Runs().size(), runs);
}

// A place that cannot be looked at may well hold a file: the version is not written there, and
// the failure is an error of that file.
TEST_F(VersionRestoreTest, APlaceThatCannotBeLookedAtIsAnError) {
  const KeptVersion second = ThreeStates("a.txt").back();
  const std::string place = dir_ / "restored/old/a.txt";
  WriteFile(place, "old content");
  const int before = engine_.RunMessages.Count();
  {
    FaultOs os;
    os.FailNth(OsCall::kStat, 1, EIO, place);
    ScopedOs installed(os);
    EXPECT_EQ(RestoreKeptVersion(engine_, target(), second, dir_ / "restored", place),
              VersionRestoreOutcome::kFailed);
    EXPECT_EQ(os.Injected(OsCall::kStat), 1);
  }
  EXPECT_EQ(ReadFile(place), "old content");
  const std::vector<std::string> lines = LinesAfter(before);
  EXPECT_EQ(std::ranges::count(lines, "Error at: " + second.path + " → " + place + " (" +
                                          std::strerror(EIO) + ")"),
            1)
      << ::testing::PrintToString(lines);
}

// The copy to look at is read-only for everyone, beside nothing of the backup; taken again it
// replaces the earlier copy, read-only as it is.
TEST_F(VersionRestoreTest, AVersionToLookAtIsAReadOnlyCopy) {
  const std::vector<KeptVersion> kept = ThreeStates("docs/a.txt");
  const std::string folder = dir_ / "view";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Result<std::string> copy = ReadOnlyCopy(kept.front(), folder);
    ASSERT_TRUE(Done(copy));
    EXPECT_EQ(*copy, folder + "/" + kept.front().stamp + "/a.txt");
    EXPECT_EQ(ReadFile(*copy), "one");
    EXPECT_EQ(fs::status(*copy).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  // The version itself keeps its mode.
  EXPECT_NE(fs::status(kept.front().path).permissions() & fs::perms::owner_write, fs::perms::none);
  KeptVersion gone = kept.front();
  gone.path = gone.stored = dir_ / "none";
  // Why it failed is told, for the window to show.
  EXPECT_EQ(ErrorOf(ReadOnlyCopy(gone, folder)), ENOENT);
}

// While another run holds the target folder, nothing is written and the host is told why.
TEST_F(VersionRestoreTest, AnotherRunOnTheTargetWritesNothing) {
  const KeptVersion first = ThreeStates("a.txt").front();
  const Result<FolderLock> other_run = FolderLock::Take(target());
  ASSERT_TRUE(Done(other_run));
  EXPECT_EQ(RestoreKeptVersion(engine_, target(), first, "/", src("a.txt")),
            VersionRestoreOutcome::kBusy);
  EXPECT_EQ(ReadFile(src("a.txt")), "three");
  EXPECT_EQ(ReadFile(copy_of("a.txt")), "three");
  ASSERT_FALSE(host_.errors.empty());
  EXPECT_EQ(host_.errors.back(), TargetBusyText(target(), testing::TestProcessHolder(getpid())));
}

}  // namespace
}  // namespace korvisto
