// Backups killed at chosen moments of their copying, each moment drawn from a seeded sequence,
// then one full run: what a kill leaves is complete copies and nothing half made, and the run
// after it brings the backup to the source. On the test's own folder, where copies are made on
// several threads, and on an exFAT stick (MountedTarget: skipped where the machine cannot mount
// one), where names are stored under look-alikes and temporary copies have names.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>
#include <string>

#include "cli/cli_fixture.h"
#include "core/base/stored_names.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliKillTest : public testing::CliTreeTest {
 protected:
  static constexpr int kFiles = 240;

  // A tree of kFiles files in 24 folders, with names that a stick stores under look-alikes;
  // each `round` gives every file new content of another length.
  void WriteTree(int round) {
    fs::remove(dir_ / "src/caf\xE9.txt");
    for (int i = 0; i < kFiles; ++i) {
      WriteFile(dir_ / ("src/d" + std::to_string(i % 24) + "/f" + std::to_string(i) + "?.txt"),
                std::string(static_cast<size_t>(1000 + i * 37 + round),
                            static_cast<char>('a' + (i + round) % 26)));
    }
  }
  // Kills backups into `backup` at five moments of their copying, each after the tree changed,
  // then runs one to its end and checks the backup: every source file there with its content,
  // nothing else left.
  void KillAndFinish(const std::string& backup, const NameRules& names) {
    std::mt19937 moments(7);
    int kills = 0;
    for (int round = 0; round < 5; ++round) {
      WriteTree(round);
      const int after = std::uniform_int_distribution<int>(1, kFiles / 2)(moments);
      bool killed = false;
      const CliResult run = Run("backup", {"--yes"}, [&](pid_t pid, const CliResult& so_far) {
        size_t copies = 0;
        for (size_t at = so_far.out.find(" → "); at != std::string::npos;
             at = so_far.out.find(" → ", at + 1)) {
          ++copies;
        }
        if (!killed && copies >= static_cast<size_t>(after)) killed = kill(pid, SIGKILL) == 0;
      });
      if (killed && run.status == -1) ++kills;
    }
    EXPECT_GT(kills, 0) << "every backup ended before its kill";
    const CliResult full = Run("backup", {"--yes"});
    ASSERT_EQ(full.status, 0) << full.out << full.err;
    const StoredTree stored(backup + "/", names);
    size_t in_backup = 0;
    for (const auto& entry : fs::recursive_directory_iterator(backup)) {
      if (entry.is_regular_file()) ++in_backup;
    }
    size_t sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "src")) {
      if (!entry.is_regular_file()) continue;
      ++sources;
      const std::string path = entry.path().string();
      std::string scratch;
      EXPECT_EQ(testing::ReadFile(stored.StoredPath(backup + path, scratch)),
                testing::ReadFile(path))
          << path;
    }
    EXPECT_EQ(in_backup, sources);
    const CliResult compare = Run("compare", {"--hash"});
    EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
  }
};

TEST_F(CliKillTest, KilledBackupsLeaveCompleteCopiesAndTheNextRunCompletesThem) {
  KillAndFinish(target(), {});
}

TEST_F(CliKillTest, KilledBackupsOntoAStickLeaveCompleteCopies) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  SetTarget(stick.path() + "/backup");
  NameRules exfat;
  exfat.refused_characters = std::string(kWindowsReservedCharacters);
  exfat.refuses_controls = true;
  exfat.needs_utf8 = true;
  exfat.case_insensitive = true;
  KillAndFinish(stick.path() + "/backup", exfat);
}

}  // namespace
}  // namespace korvisto
