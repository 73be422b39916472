// What the probe finds out about a target's file system: on the test's own folder (any Linux file
// system holds every name and attribute) and on the file systems users back up to, made for the
// test where the machine can (MountedTarget).
#include "core/platform/target_traits.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/platform/descriptor.h"
#include "support/mounted_target.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MountedTarget;
using testing::MountKind;
using testing::TempDir;

TargetTraits ProbeFolder(const std::string& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_GE(fd.get(), 0) << path;
  return ProbeTarget(fd.get());
}

TEST(TargetTraitsTest, ALinuxFolderHoldsEveryNameAndAttributeAndTheProbeLeavesNothing) {
  const TempDir dir;
  const TargetTraits traits = ProbeFolder(dir.path());
  EXPECT_TRUE(traits.probed);
  EXPECT_EQ(traits.names, NameRules{});
  EXPECT_TRUE(traits.hard_links);
  EXPECT_TRUE(traits.permissions);
  EXPECT_TRUE(traits.owners);
  EXPECT_EQ(DescribeLimits(traits), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TargetTraitsTest, AFolderWhereNothingCanBeMadeIsNotProbed) {
  const TempDir dir;
  testing::MakeDirs(dir / "ro");
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  // As an ordinary user, whom the permission bits bind.
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(ProbeFolder(dir / "ro").probed ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct MountCase {
  MountKind kind;
  NameRules names;
  bool hard_links;
  bool permissions;
};

class MountedTraitsTest : public ::testing::TestWithParam<MountCase> {};

TEST_P(MountedTraitsTest, TheProbeFindsWhatTheFileSystemHolds) {
  const TempDir dir;
  const MountedTarget target(dir, GetParam().kind);
  if (!target.problem().empty()) GTEST_SKIP() << target.problem();
  const TargetTraits traits = ProbeFolder(target.path());
  EXPECT_TRUE(traits.probed);
  EXPECT_EQ(traits.names.refused_characters, GetParam().names.refused_characters);
  EXPECT_EQ(traits.names.refuses_controls, GetParam().names.refuses_controls);
  EXPECT_EQ(traits.names.refuses_trailing, GetParam().names.refuses_trailing);
  EXPECT_EQ(traits.names.needs_utf8, GetParam().names.needs_utf8);
  EXPECT_EQ(traits.names.case_insensitive, GetParam().names.case_insensitive);
  EXPECT_EQ(traits.hard_links, GetParam().hard_links);
  EXPECT_EQ(traits.permissions, GetParam().permissions);
  EXPECT_NE(DescribeLimits(traits), "");
  EXPECT_FALSE(std::filesystem::exists(target.path() + "/.korvisto.probe"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, MountedTraitsTest,
    ::testing::Values(MountCase{MountKind::kExfat,
                                {.refused_characters = std::string(kWindowsReservedCharacters),
                                 .refuses_controls = true,
                                 .needs_utf8 = true,
                                 .case_insensitive = true},
                                false,
                                false},
                      MountCase{MountKind::kNtfs,
                                {.refused_characters = std::string(kWindowsReservedCharacters),
                                 .refuses_controls = true,
                                 .refuses_trailing = true,
                                 .needs_utf8 = true},
                                true,
                                false},
                      // A share served on 127.0.0.1 and mounted with rclone: every name, but no
                      // hard links and no permission bits.
                      MountCase{MountKind::kWebdav, {}, false, false}));

}  // namespace
}  // namespace korvisto
