// What the configuration remembers of the last backup's target: every trait comes back as it was
// written, unknown words are passed over, and nothing is written when nothing changed.
#include "core/config/known_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

// What a file system that holds everything shows.
TargetTraits Probed() {
  TargetTraits traits;
  traits.probed = true;
  return traits;
}

TEST(KnownTargetTest, TraitsComeBackAsTheyWereWritten) {
  TargetTraits stick = Probed();
  stick.names = {.refused_characters = std::string(kWindowsReservedCharacters),
                 .refuses_controls = true,
                 .needs_utf8 = true,
                 .case_insensitive = true};
  stick.hard_links = false;
  stick.permissions = false;
  stick.owners = false;
  stick.times.nanoseconds = 1'000'000'000;
  TargetTraits share = Probed();
  share.times.kept = false;
  share.unnamed_files = false;
  share.names.refused_characters = ":?";
  for (const TargetTraits& traits : {stick, share, Probed()}) {
    EXPECT_EQ(ParseLimits(LimitsText(traits)), traits) << LimitsText(traits);
  }
  EXPECT_EQ(LimitsText(Probed()), "");
  EXPECT_EQ(ParseLimits("case wormholes nomodes chars=3AZZ"), ParseLimits("case nomodes chars=3A"));
}

TEST(KnownTargetTest, TheFileKeepsItsOtherSectionsAndIsNotRewrittenForNothing) {
  const testing::TempDir dir;
  const std::string file = dir / "korvisto.ini";
  testing::WriteFile(file, "[Backup]\r\nDatum=2026-12-20\r\n");
  EXPECT_FALSE(ReadKnownTarget(file));
  TargetTraits traits = Probed();
  traits.permissions = false;
  WriteKnownTarget(file, {"/media/stick/backup", traits});
  const std::optional<KnownTarget> known = ReadKnownTarget(file);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->folder, "/media/stick/backup");
  EXPECT_EQ(known->traits, traits);
  EXPECT_NE(testing::ReadFile(file).find("Datum=2026-12-20"), std::string::npos);
  testing::SetMtime(file, 1'600'000'000);
  WriteKnownTarget(file, {"/media/stick/backup", traits});
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000);
}

}  // namespace
}  // namespace korvisto
