// Restore and Selective restore of a past state: the whole backup, a folder or a file as it was at
// a moment, read from the mirror and the run folders alike, below a root or at its own place, shown
// before it runs, and refused where no state can be told.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/runs/commands.h"
#include "core/runs/past_state.h"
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

constexpr std::time_t kOldTime = 1'600'000'000;

class PastStateRestoreTest : public testing::EngineFixture {
 protected:
  // Two backups a second apart: at moments_[0] a.txt, sub/b.txt and the link l to a.txt; at
  // moments_[1] a.txt changed, l leading to sub/b.txt, and sub/c.txt new.
  PastStateRestoreTest() {
    settings_.Versionen = dir_ / "versions";
    AddJobRow(dir_ / "src", "*.*", "No");
    testing::MakeDirs(target());
    Write("a.txt", "a one");
    Write("sub/b.txt", "b one");
    fs::create_symlink("a.txt", src("l"));
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    moments_.push_back(NextSecond());
    Write("a.txt", "a two, longer");
    Write("sub/c.txt", "c new");
    fs::remove(src("l"));
    fs::create_symlink("sub/b.txt", src("l"));
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    moments_.push_back(NextSecond());
    EXPECT_EQ(ListRunFolders(dir_ / "versions").value().size(), 1u);
  }

  std::string config() const { return dir_ / "korvisto.ini"; }
  void Write(const std::string& name, const std::string& content) {
    WriteFile(src(name), content);
    SetMtime(src(name), kOldTime + 60 * ++writes_);
  }
  // What `root` holds below the source folder: each file with its content, each link with "→"
  // and its text.
  std::vector<std::string> Below(const std::string& root) const {
    std::vector<std::string> found;
    const std::string folder = root + src("");
    if (!fs::exists(folder)) return found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().string().substr(folder.size());
      if (entry.is_symlink()) {
        found.push_back(name + " → " + fs::read_symlink(entry.path()).string());
      } else if (entry.is_regular_file()) {
        found.push_back(name + ": " + ReadFile(entry.path()));
      }
    }
    std::ranges::sort(found);
    return found;
  }
  CommandOutcome RestoreFolder(const std::string& folder, TDateTime moment, const std::string& root,
                               int32_t mode = kOnlyMissing, const ConfirmRestore& confirm = {}) {
    return SelectiveRestoreCommand(
        engine_, jobs_,
        [&] {
          return std::optional(SelectiveRestoreChoice{mode, folder, root, moment});
        },
        confirm);
  }

  testing::FakeHome home_;
  std::vector<TDateTime> moments_;
  int writes_ = 0;
};

TEST_F(PastStateRestoreTest, EachMomentsStateComesBackBelowTheRoot) {
  const struct {
    const char* what;
    bool whole;  // Restore, else Selective restore of the source folder
    size_t moment;
    std::vector<std::string> restored;
  } cases[] = {
      {"folder, first", false, 0, {"a.txt: a one", "l → a.txt", "sub/b.txt: b one"}},
      {"folder, second",
       false,
       1,
       {"a.txt: a two, longer", "l → sub/b.txt", "sub/b.txt: b one", "sub/c.txt: c new"}},
      {"whole, first", true, 0, {"a.txt: a one", "l → a.txt", "sub/b.txt: b one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = dir_ / ("root " + std::string(c.what));
    const CommandOutcome outcome =
        c.whole ? RestoreCommand(
                      engine_, jobs_,
                      [&] {
                        return std::optional(RestoreChoice{kOnlyMissing, root, moments_[c.moment]});
                      })
                : RestoreFolder(src(""), moments_[c.moment], root);
    EXPECT_EQ(outcome, CommandOutcome::kCompleted);
    EXPECT_EQ(Below(root), c.restored);
    EXPECT_EQ(engine_.Tally.errors, 0);
    EXPECT_TRUE(host_.errors.empty());
  }
  const std::vector<std::string> log = LogWithoutTimeStamps();
  EXPECT_EQ(std::ranges::count(log, "TS: Search Files for Restore in " + src("") +
                                        " as it was at " + MomentText(moments_[0])),
            1);
}

// A file of its own; and at its own place, the modes of a restore decide what is replaced.
TEST_F(PastStateRestoreTest, AFileComesBackAtItsPlaceAsTheModeSays) {
  EXPECT_EQ(RestoreFolder(src("a.txt"), moments_[0], "/"), CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(src("a.txt")), "a two, longer");  // there already: left alone
  EXPECT_EQ(RestoreFolder(src("a.txt"), moments_[0], "/", kOverwriteAll),
            CommandOutcome::kCompleted);
  EXPECT_EQ(ReadFile(src("a.txt")), "a one");
  EXPECT_EQ(engine_.Tally.copied, 1);
  EXPECT_EQ(ReadFile(src("sub/c.txt")), "c new");  // not there at the moment: left alone
}

// Shown first, the plan reads the version from its run folder and the rest from the mirror; a
// declined plan writes nothing.
TEST_F(PastStateRestoreTest, APlanShownFirstNamesWhereEachFileIsReadFrom) {
  std::vector<std::pair<std::string, std::string>> plan;
  const ConfirmRestore confirm = [&](const std::vector<PlannedRestore>& files) {
    for (const PlannedRestore& file : files) {
      const Dateirec entry = engine_.FileList[static_cast<size_t>(file.index)];
      plan.emplace_back(entry.FileName, entry.Destname);
    }
    return false;
  };
  const std::string root = dir_ / "root";
  EXPECT_EQ(RestoreFolder(src(""), moments_[0], root, kOnlyMissing, confirm),
            CommandOutcome::kDeclined);
  const std::string run = ListRunFolders(dir_ / "versions").value().front().name;
  const std::string kept = dir_ / "versions/" + run + dir_.path() + "/src/";
  EXPECT_EQ(plan, (std::vector<std::pair<std::string, std::string>>{
                      {kept + "a.txt", root + src("a.txt")},
                      {kept + "l", root + src("l")},
                      {copy_of("sub/b.txt"), root + src("sub/b.txt")}}));
  EXPECT_FALSE(fs::exists(root));
}

// Nothing is written where no state can be told, and the user is told why.
TEST_F(PastStateRestoreTest, NoStateIsRefusedWithTheReason) {
  const TDateTime oldest = ListRunFolders(dir_ / "versions").value().front().start;
  const TDateTime second = 1.0 / 86400;
  const struct {
    const char* what;
    std::string folder;
    TDateTime moment;
    std::string versions;
    std::string said;
  } cases[] = {
      {"before the oldest", src(""), oldest - second, dir_ / "versions",
       MomentText(oldest - second) + " lies before the oldest moment that the versions folder " +
           dir_ / "versions" + " can tell, " + MomentText(oldest) + ". Nothing was restored."},
      {"versions off", src(""), moments_[0], "",
       "Versions are off, so no earlier state can be told. Nothing was restored."},
      {"no history", src(""), moments_[0], dir_ / "empty versions",
       "The versions folder " + dir_ / "empty versions" +
           " holds no run folder yet, so no earlier state can be told. Nothing was restored."},
      {"no place", "/", moments_[0], dir_ / "versions",
       "No place in the backup stands for /. Nothing was restored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.Versionen = c.versions;
    testing::MakeDirs(dir_ / "empty versions");
    host_.errors.clear();
    const std::string root = dir_ / "root";
    EXPECT_EQ(RestoreFolder(c.folder, c.moment, root), CommandOutcome::kRefused);
    EXPECT_EQ(host_.errors, std::vector<std::string>{c.said});
    EXPECT_FALSE(fs::exists(root));
  }
}

}  // namespace
}  // namespace korvisto
