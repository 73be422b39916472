#include "core/runs/restore_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_primitives.h"
#include "core/platform/os.h"
#include "support/engine_fixture.h"
#include "support/unprivileged.h"

namespace korvisto {
namespace {

using testing::AppendEntry;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

constexpr std::time_t kBackupTime = 1700000000;

// What stands at the place that a backup file is restored to.
enum class Place {
  kMissing,
  kSame,
  kOlderSameLength,
  kOlderOtherLength,
  kNewerOtherLength,
  kSameTimeOtherBytes,
};
constexpr Place kPlaces[] = {Place::kMissing,          Place::kSame,
                             Place::kOlderSameLength,  Place::kOlderOtherLength,
                             Place::kNewerOtherLength, Place::kSameTimeOtherBytes};

class RestoreRunTest : public testing::EngineFixture {
 protected:
  std::string backup_file() const { return bak("work/a.txt"); }
  std::string place() const { return dir_ / "root/work/deep/a.txt"; }

  // The catalogue holds one entry: the backup file and its place, in the given state.
  void Prepare(Place state) {
    std::filesystem::remove_all(dir_ / "root");
    WriteFile(backup_file(), "backup content");
    SetMtime(backup_file(), kBackupTime);
    const struct {
      const char* content;
      std::time_t seconds;
      long nanoseconds;
    } kStates[] = {
        {nullptr, 0, 0},
        {"backup content", kBackupTime, 0},
        {"BACKUP CONTENT", kBackupTime - 1, 999000000},  // one millisecond older
        {"old", kBackupTime - 3600, 0},
        {"newer text", kBackupTime + 3600, 0},
        {"BACKUP CONTENT", kBackupTime, 0},
    };
    const auto& spec = kStates[static_cast<int>(state)];
    if (spec.content != nullptr) {
      WriteFile(place(), spec.content);
      SetMtime(place(), spec.seconds, spec.nanoseconds);
    }
    engine_.ResetFileList();
    AppendEntry(engine_, {backup_file(), place(), {}, 14});
  }

  // The step for entry `index`, as the first of a run below the root folder.
  bool Entry(int32_t index, int32_t mode) {
    RunTarget target(engine_, RunKind::kRestore, dir_ / "root");
    return RestoreEntry(engine_, index, mode, target);
  }
};

TEST_F(RestoreRunTest, ModesByContentCheckAndPlace) {
  // One letter per place, in the order of kPlaces: C copied, a acted upon without a copy,
  // - left alone. The older place of another length holds 3 bytes, which the content check
  // takes as the same content.
  const struct {
    int32_t mode;
    bool hash;
    const char* expected;
  } kCases[] = {
      {0, false, "C-----"}, {0, true, "C-----"}, {1, false, "C-CC--"}, {1, true, "C-CC--"},
      {2, false, "Caa--a"}, {2, true, "CaC-CC"}, {3, false, "CaaC-a"}, {3, true, "CaCCCC"},
      {4, false, "CCCCCC"}, {4, true, "CCCCCC"}, {7, true, "C-----"},  {-1, false, "C-----"},
  };
  for (const auto& c : kCases) {
    for (size_t p = 0; p < std::size(kPlaces); ++p) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.hash ? " with" : " without") +
                   " content check, place " + std::to_string(p));
      settings_.Hash = c.hash;
      Prepare(kPlaces[p]);
      const std::string before = std::filesystem::exists(place()) ? ReadFile(place()) : "";
      const int lines_before = engine_.RunMessages.Count();
      const bool acted = Entry(0, c.mode);
      const char expected = c.expected[p];
      EXPECT_EQ(acted, expected != '-');
      EXPECT_EQ(engine_.ResultCount, expected == 'C' ? 1 : 0);
      if (expected == 'C') {
        EXPECT_EQ(ReadFile(place()), "backup content");
        EXPECT_EQ(GetFileDate(place()), GetFileDate(backup_file()));
        EXPECT_EQ(engine_.RunMessages.Lines().value().back(),
                  kPlaces[p] == Place::kMissing ? backup_file() + " → " + place()
                                                : place() + " → " + backup_file());
      } else {
        EXPECT_EQ(ReadFile(place()), before);
        EXPECT_EQ(engine_.RunMessages.Count(), lines_before);
      }
    }
  }
}

TEST_F(RestoreRunTest, OverwriteReplacesAReadOnlyPlace) {
  Prepare(Place::kNewerOtherLength);
  chmod(place().c_str(), 0444);
  EXPECT_TRUE(Entry(0, kOverwriteAll));
  EXPECT_EQ(ReadFile(place()), "backup content");
}

TEST_F(RestoreRunTest, FailuresAreLoggedAndTheEntryCountsAsActedUpon) {
  Prepare(Place::kMissing);
  std::filesystem::remove(backup_file());  // gone since the scan
  EXPECT_TRUE(Entry(0, kOnlyMissing));
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_EQ(engine_.RunMessages.Lines().value(),
            std::vector<std::string>{"Error at: " + backup_file() + " → " + place() + " (" +
                                     std::strerror(ENOENT) + ")"});

  Prepare(Place::kSameTimeOtherBytes);
  settings_.Hash = true;
  engine_.ResetFileList();
  AppendEntry(engine_, {bak("missing.txt"), place(), {}, 14});
  EXPECT_FALSE(Entry(0, kMissingAndChanged));  // the content check raised
  EXPECT_EQ(
      engine_.RunMessages.Lines().value().back(),
      "Error at: " + bak("missing.txt") + " → " + place() + " (" + std::strerror(ENOENT) + ")");
}

// A place, or a backup file, that the user cannot look at (a folder on its way that they may not
// search) is an error of that file in every mode: in the plan that a preview shows and in the
// run, never "new" or "replace" for a copy that cannot be made, nor left alone unsaid. Taken as
// an ordinary user, for whom the folder's mode holds.
TEST_F(RestoreRunTest, WhatCannotBeLookedAtIsAnErrorOfThatFile) {
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  WriteFile(backup_file(), "backup content");
  std::filesystem::create_symlink("a.txt", bak("work/link"));
  const std::string link_place = dir_ / "root/work/deep/link";
  const struct {
    const char* name;
    const char* locked;  // the folder below dir_ that the user may not search
    int32_t mode;
    bool link;  // the entry is a link of the backup
  } kCases[] = {
      {"the place's folder, only missing", "root/work", kOnlyMissing, false},
      {"the place's folder, a link", "root/work", kOnlyMissing, true},
      {"the backup's folder, missing and older", "backup/work", kMissingAndOlder, false},
      {"the backup's folder, missing and changed", "backup/work", kMissingAndChanged, false},
      {"the backup's folder, missing, older or changed", "backup/work", kMissingOlderChanged,
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Prepare(Place::kOlderOtherLength);
    const std::string backup = c.link ? bak("work/link") : backup_file();
    const std::string place = c.link ? link_place : this->place();
    engine_.ResetFileList();
    AppendEntry(engine_, {backup, place, {}, 14, c.link ? EntryKind::kLink : EntryKind::kFile});
    ASSERT_EQ(chmod((dir_ / c.locked).c_str(), 0700), 0);
    const std::optional<std::string> seen = testing::AsUnprivilegedUser([&] {
      std::string lines;
      const int before = engine_.RunMessages.Count();
      const std::optional<RestorePlan> plan = PlanRestore(engine_, c.mode);
      lines += plan && plan->front().action == RestoreAction::kNone ? "left alone" : "written";
      Entry(0, c.mode);
      for (const std::string& line : LinesAfter(before)) lines += "\n" + line;
      return lines;
    });
    ASSERT_EQ(chmod((dir_ / c.locked).c_str(), 0755), 0);
    if (!seen) GTEST_SKIP() << "needs root to become an ordinary user";
    const std::string error =
        "Error at: " + backup + " → " + place + " (" + std::strerror(EACCES) + ")";
    EXPECT_EQ(*seen, "left alone\n" + error + "\n" + error);
    EXPECT_EQ(ReadFile(this->place()), "old");
  }
}

// Makes a file at `place` when the copy opens `backup_file`: a file that appears at a place
// between the restore's decision that it is missing and the copy.
class AppearingPlaceOs : public OsWrapper {
 public:
  AppearingPlaceOs(std::string backup_file, std::string place)
      : OsWrapper(CurrentOs()), backup_file_(std::move(backup_file)), place_(std::move(place)) {}

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    if (!appeared_ && backup_file_.ends_with(path)) {
      appeared_ = true;
      WriteFile(place_, "appeared meanwhile");
    }
    return OsWrapper::OpenAt(dir_fd, path, flags, mode);
  }

 private:
  std::string backup_file_;
  std::string place_;
  bool appeared_ = false;
};

// A restore of a missing file never replaces a file that appears at its place before the copy,
// whatever the mode, planned ahead or deciding as it goes: the copy fails and says why.
TEST_F(RestoreRunTest, AFileThatAppearsAfterTheDecisionIsNeverReplaced) {
  enum class Decided { kAsItGoes, kInAPlan };
  const struct {
    const char* name;
    Decided decided;
    int32_t mode;
  } kCases[] = {
      {"as it goes, only missing", Decided::kAsItGoes, kOnlyMissing},
      {"as it goes, overwrite all", Decided::kAsItGoes, kOverwriteAll},
      {"in a plan, only missing", Decided::kInAPlan, kOnlyMissing},
      {"in a plan, overwrite all", Decided::kInAPlan, kOverwriteAll},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Prepare(Place::kMissing);
    const int lines_before = engine_.RunMessages.Count();
    if (c.decided == Decided::kInAPlan) {
      const std::optional<RestorePlan> plan = PlanRestore(engine_, c.mode);
      ASSERT_TRUE(plan);
      ASSERT_EQ(plan->front().action, RestoreAction::kNew);
      WriteFile(place(), "appeared meanwhile");
      RunPlannedRestore(engine_, *plan, 0, dir_ / "root");
    } else {
      AppearingPlaceOs os(backup_file(), place());
      const ScopedOs installed(os);
      RunRestore(engine_, c.mode, 0, dir_ / "root");
    }
    EXPECT_EQ(ReadFile(place()), "appeared meanwhile");
    EXPECT_EQ(engine_.ResultCount, 0);
    const std::vector<std::string> lines = LinesAfter(lines_before);
    EXPECT_EQ(std::ranges::count(lines, "Error at: " + backup_file() + " → " + place() + " (" +
                                            std::strerror(EEXIST) + ")"),
              1);
  }
}

// Folders that a restore creates below its root are as private as their folders in the backup;
// a link below the root leads nothing outside it.
// Many systems make /home a link to /var/home: a restore follows a link below its root when the
// link and the folder it leads to belong to root or to the running user, and only then.
TEST_F(RestoreRunTest, LinksOfRootOrTheUserBelowTheRootAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  enum class Owner { kRoot, kOther };
  struct Case {
    const char* name;
    Owner link;
    Owner folder;
    bool followed;
  } cases[] = {
      {"root's link to root's folder", Owner::kRoot, Owner::kRoot, true},
      {"another user's link", Owner::kOther, Owner::kRoot, false},
      {"root's link to another user's folder", Owner::kRoot, Owner::kOther, false},
  };
  WriteFile(bak("home/anna/a.txt"), "anna's file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "root");
    testing::MakeDirs(dir_ / "root/var/home");
    std::filesystem::create_directory_symlink("var/home", dir_ / "root/home");
    if (c.link == Owner::kOther) {
      ASSERT_EQ(lchown((dir_ / "root/home").c_str(), 65534, 65534), 0);
    }
    if (c.folder == Owner::kOther) {
      ASSERT_EQ(chown((dir_ / "root/var/home").c_str(), 65534, 65534), 0);
    }
    engine_.ResetFileList();
    engine_.Tally = {};
    AppendEntry(engine_, {bak("home/anna/a.txt"), dir_ / "root/home/anna/a.txt", {}, 11});
    const int before = engine_.RunMessages.Count();
    EXPECT_TRUE(RunRestore(engine_, kOnlyMissing, 0, dir_ / "root"));
    if (c.followed) {
      EXPECT_EQ(ReadFile(dir_ / "root/var/home/anna/a.txt"), "anna's file");
      EXPECT_EQ(engine_.Tally.errors, 0);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(dir_ / "root/var/home"));
      EXPECT_EQ(std::ranges::count(LinesAfter(before), "Error at: " + bak("home/anna/a.txt") +
                                                           " → " + dir_ / "root/home/anna/a.txt" +
                                                           " (a link stands in place of a folder)"),
                1);
    }
  }
}

TEST_F(RestoreRunTest, CreatedFoldersMirrorTheBackupAndLinksBelowTheRootAreRefused) {
  WriteFile(dir_ / "backup/work/private/key", "key");
  WriteFile(dir_ / "backup/other/note", "note");
  ASSERT_EQ(chmod((dir_ / "backup/work").c_str(), 0750), 0);
  ASSERT_EQ(chmod((dir_ / "backup/work/private").c_str(), 0700), 0);
  testing::MakeDirs(dir_ / "root");
  testing::MakeDirs(dir_ / "outside");
  std::filesystem::create_symlink(dir_ / "outside", dir_ / "root/other");
  // Planted by another user: never followed.
  ASSERT_EQ(lchown((dir_ / "root/other").c_str(), 65534, 65534), 0);
  engine_.ResetFileList();
  for (const char* name : {"work/private/key", "other/note"}) {
    AppendEntry(engine_, {dir_ / "backup/" + name, dir_ / "root/" + name, {}, 3});
  }
  EXPECT_TRUE(RunRestore(engine_, kOnlyMissing, 0, dir_ / "root"));
  EXPECT_EQ(ReadFile(dir_ / "root/work/private/key"), "key");
  const auto mode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(dir_ / "root/work"), 0750u);
  EXPECT_EQ(mode(dir_ / "root/work/private"), 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "outside"));
  EXPECT_EQ(
      std::ranges::count(engine_.RunMessages.Lines().value(),
                         "Error at: " + dir_ / "backup/other/note" + " → " +
                             dir_ / "root/other/note" + " (a link stands in place of a folder)"),
      1);
  EXPECT_EQ(engine_.ResultCount, 1);
}

// A plan lets the window handle input where a run does, after the 100th entry, and a Close there
// ends it after that entry.
TEST_F(RestoreRunTest, APlanStopsWhereARunStops) {
  engine_.ResetFileList();
  for (int i = 0; i < 150; ++i) {
    const std::string name = "f" + std::to_string(i);
    AppendEntry(engine_, {bak(name), dir_ / "root/" + name, {}, 1});
  }
  ASSERT_TRUE(PlanRestore(engine_, kOnlyMissing));
  EXPECT_EQ(host_.messages_processed, 1);
  host_.on_process_messages = [&] { engine_.AbortRun = true; };
  EXPECT_FALSE(PlanRestore(engine_, kOnlyMissing));
  EXPECT_EQ(engine_.FileIndex, 100);
  EXPECT_EQ(host_.messages_processed, 2);
}

TEST_F(RestoreRunTest, RunLogsItsEndsAndStopsOnAbort) {
  for (int i = 0; i < 150; ++i) WriteFile(bak("f" + std::to_string(i)), "x");
  auto fill = [&] {
    engine_.ResetFileList();
    for (int i = 0; i < 150; ++i) {
      const std::string name = "f" + std::to_string(i);
      AppendEntry(engine_, {bak(name), dir_ / "root/" + name, {}, 1});
    }
  };
  fill();
  RunRestore(engine_, kOnlyMissing, 0, dir_ / "root");
  EXPECT_EQ(engine_.ResultCount, 150);
  EXPECT_EQ(host_.messages_processed, 1);
  EXPECT_NE(engine_.RunMessages.Line(0).value().find(": Start Restore"), std::string::npos);
  EXPECT_NE(engine_.RunMessages.Lines().value().back().find(": Restore finished 150 Files copied"),
            std::string::npos);

  std::filesystem::remove_all(dir_ / "root");
  fill();
  host_.on_process_messages = [&] { engine_.AbortRun = true; };
  const int lines_before = engine_.RunMessages.Count();
  EXPECT_FALSE(RunRestore(engine_, kOnlyMissing, 0, dir_ / "root"));
  EXPECT_EQ(engine_.FileIndex, 100);
  // The start line, 100 copies and the stop line.
  EXPECT_EQ(engine_.RunMessages.Count() - lines_before, 102);
  EXPECT_NE(engine_.RunMessages.Lines().value().back().find(": Restore stopped, 100 Files copied"),
            std::string::npos);

  engine_.ResetFileList();
  engine_.AbortRun = false;
  RunRestore(engine_, kOnlyMissing, 0, dir_ / "root");
  EXPECT_NE(engine_.RunMessages.Lines().value().back().find(": Restore finished 0 Files copied"),
            std::string::npos);
}

}  // namespace
}  // namespace korvisto
