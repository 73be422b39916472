// What a Backup command records when files could not be backed up, and how a run ends on a
// target that takes no more files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config/ini_document.h"
#include "core/platform/os.h"
#include "core/runs/commands.h"
#include "core/runs/run_target.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::FaultOs;
using testing::OsCall;
using testing::WriteFile;

class BackupOutcomeTest : public testing::EngineFixture {
 protected:
  BackupOutcomeTest() {
    AddJobRow(dir_ / "src", "*.*", "No");
    testing::MakeDirs(target());
  }

  std::string config() const { return dir_ / "korvisto.ini"; }
  bool DateWritten() const { return IniDocument::Load(config()).ValueExists("Backup", "Datum"); }
  int LinesWith(const std::string& text) const {
    const auto& lines = engine_.RunMessages.Lines().value();
    return static_cast<int>(std::ranges::count_if(
        lines, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  testing::FakeHome home_;
  testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

// The date of the last backup is written only after a run in which every file was backed up:
// a file that failed to copy, for whatever reason, leaves the backup due.
TEST_F(BackupOutcomeTest, DateOnlyAfterARunInWhichNothingFailed) {
  const struct {
    const char* name;
    std::function<void(FaultOs&)> fault;  // empty: nothing fails
    bool date;
  } cases[] = {
      {"every file copied", nullptr, true},
      {"a source that cannot be read",
       [this](FaultOs& os) { os.FailNth(OsCall::kOpen, 1, EACCES, src("b.txt")); }, false},
      {"a full disk", [](FaultOs& os) { os.FailNth(OsCall::kOpen, 2, ENOSPC, ".korvisto-"); },
       false},
      {"a target remounted read-only",
       [](FaultOs& os) { os.FailFrom(OsCall::kOpen, 1, EROFS, ".korvisto-"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target());
    std::filesystem::remove(config());
    testing::MakeDirs(target());
    WriteFile(src("a.txt"), "a");
    WriteFile(src("b.txt"), "b");
    FaultOs os;
    if (c.fault) c.fault(os);
    {
      const ScopedOs installed(os);
      EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    }
    EXPECT_EQ(DateWritten(), c.date);
    EXPECT_EQ(engine_.Tally.errors == 0, c.date) << engine_.Tally.errors;
  }
}

// A target that turns read-only stops the run after a few failures in a row, with one line that
// says why; the run then counts as stopped, records no date and leaves AbortRun clear.
TEST_F(BackupOutcomeTest, ReadOnlyOrFullTargetStopsTheRunAfterAFewFailures) {
  for (const int error : {EROFS, ENOSPC}) {
    SCOPED_TRACE(error);
    std::filesystem::remove_all(target());
    testing::MakeDirs(target());
    engine_.RunMessages = RunLog();
    for (int i = 0; i < 10; ++i) WriteFile(src("f" + std::to_string(i) + ".txt"), "x");
    FaultOs os;
    os.FailFrom(OsCall::kOpen, 2, error, ".korvisto-");
    {
      const ScopedOs installed(os);
      EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    }
    EXPECT_EQ(engine_.ResultCount, 1);
    EXPECT_EQ(engine_.Tally.errors, RunTarget::kTargetFailuresInARow);
    EXPECT_EQ(LinesWith("Error at: "), RunTarget::kTargetFailuresInARow);
    EXPECT_EQ(LinesWith("No further files are tried, the target takes no more: " + target() +
                        "/ (" + std::strerror(error) + ")"),
              1);
    EXPECT_EQ(LinesWith("Backup stopped, 1 Files copied"), 1);
    EXPECT_FALSE(engine_.AbortRun);
    EXPECT_FALSE(DateWritten());
  }
}

// With versions kept, a target remounted read-only fails the keeping of each replaced copy
// first: those failures stop the run in the same way.
TEST_F(BackupOutcomeTest, ReadOnlyTargetStopsARunThatKeepsVersions) {
  for (int i = 0; i < 10; ++i) WriteFile(src("f" + std::to_string(i) + ".txt"), "x");
  ASSERT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  for (int i = 0; i < 10; ++i) WriteFile(src("f" + std::to_string(i) + ".txt"), "changed");
  settings_.Versionen = target() + "-versions";
  testing::MakeDirs(settings_.Versionen);
  engine_.RunMessages = RunLog();
  FaultOs os;
  os.FailFrom(OsCall::kMkdir, 1, EROFS, "-versions/");
  {
    const ScopedOs installed(os);
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  }
  EXPECT_EQ(engine_.Tally.errors, RunTarget::kTargetFailuresInARow);
  EXPECT_EQ(LinesWith("No further files are tried, the target takes no more: " + target() + "/ (" +
                      std::strerror(EROFS) + ")"),
            1);
}

// A target folder that cannot be created refuses the backup, which needs it for its lock, with
// the creation's reason, not that of the open that follows it.
TEST_F(BackupOutcomeTest, TargetThatCannotBeCreatedGivesTheCreationsReason) {
  WriteFile(src("a.txt"), "a");
  std::filesystem::remove_all(target());
  host_.drive_answer = true;
  FaultOs os;
  os.FailFrom(OsCall::kMkdir, 1, EACCES, "/backup");
  {
    const ScopedOs installed(os);
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kRefused);
  }
  EXPECT_GE(os.Injected(OsCall::kMkdir), 1);
  EXPECT_EQ(host_.errors,
            std::vector<std::string>{"The folder " + target() +
                                     " cannot be locked for the run: " + std::strerror(EACCES)});
  EXPECT_EQ(engine_.RunMessages.Count(), 0);
  EXPECT_FALSE(DateWritten());
}

// An Os whose file system takes every time and keeps none, as some FUSE file systems do.
class TimelessOs : public OsWrapper {
 public:
  TimelessOs() : OsWrapper(CurrentOs()) {}
  int Futimens(int, const timespec[2]) override { return 0; }
};

// A target that keeps no times is named in the first backup into its folder, and its copies,
// which carry the moment they were made, are not copied again.
TEST_F(BackupOutcomeTest, TargetThatKeepsNoTimesIsNamedOnce) {
  WriteFile(src("a.txt"), "a");
  WriteFile(src("b.txt"), "b");
  TimelessOs os;
  const ScopedOs installed(os);
  ASSERT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  const std::string note = "Modification times could not be kept on this target: " + target() + "/";
  EXPECT_EQ(LinesWith(note), 1);
  // Told in the first backup into the folder, not in every one after it.
  engine_.RunMessages = RunLog();
  ASSERT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(engine_.ResultCount, 0);
  EXPECT_EQ(LinesWith(note), 0);
  // Another target folder is told again.
  std::filesystem::rename(target(), target() + "-old");
  jobs_.Zielverzeichnis = target() + "-new";
  engine_.RunMessages = RunLog();
  ASSERT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
  EXPECT_EQ(LinesWith("Modification times could not be kept on this target: " + target() + "-new/"),
            1);
}

// A job folder written with "//", "/./" or "/x/.." is backed up as the folder it names, not
// failed on every file.
TEST_F(BackupOutcomeTest, OddlyWrittenJobFolderIsBackedUpAsTheFolderItNames) {
  WriteFile(src("a.txt"), "a");
  for (const std::string& written :
       {dir_ / "/src", dir_ / "./src/", dir_ / "src/sub/..", dir_ / "src/."}) {
    SCOPED_TRACE(written);
    std::filesystem::remove_all(target());
    jobs_ = JobList();
    jobs_.Zielverzeichnis = target();
    AddJobRow(written, "*.*", "No");
    EXPECT_EQ(BackupCommand(engine_, jobs_, config()), CommandOutcome::kCompleted);
    EXPECT_EQ(engine_.Tally.errors, 0);
    EXPECT_EQ(testing::ReadFile(copy_of("a.txt")), "a");
  }
}

}  // namespace
}  // namespace korvisto
