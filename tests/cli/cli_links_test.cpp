// Links in a job folder: symbolic links that lead inside it stay links in the backup and come
// back as links, names of one file stay one file, and a target without links gets copies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "support/mounted_target.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

class CliLinksTest : public testing::CliTreeTest {
 protected:
  CliLinksTest() {
    WriteFile(dir_ / "src/lib/lib.so.1.2", "the library");
    Link("lib.so.1.2", "src/lib/lib.so.1");
    Link("lib.so.1", "src/lib/lib.so");
    WriteFile(dir_ / "src/dotfiles/bashrc", "alias ll='ls -l'");
    Link("dotfiles/bashrc", "src/.bashrc");
    Link("sub", "src/sub-link");  // a folder inside the job folder
    Link("missing.txt", "src/dangling");
    WriteFile(dir_ / "outside/o.txt", "from outside");
    Link("../outside/o.txt", "src/outside.txt");
    WriteFile(dir_ / "src/pair/first.bin", "one file, two names");
    EXPECT_EQ(link((dir_ / "src/pair/first.bin").c_str(), (dir_ / "src/pair/second.bin").c_str()),
              0);
  }

  void Link(const std::string& text, const std::string& name) {
    ASSERT_EQ(symlink(text.c_str(), (dir_ / name).c_str()), 0) << name;
  }

  // The text of the link `path`, "" when no link is there.
  static std::string TextOf(const std::string& path) {
    return fs::is_symlink(path) ? fs::read_symlink(path).string() : std::string();
  }

  static ino_t Inode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  }
};

// The whole round: the links inside the job folder are links in the backup with the same texts,
// the pair is one file there, the link that leads outside is followed; a second backup copies
// nothing and compare finds nothing; a link given another text is replaced; a restore into an
// empty root gives links and the pair as one file; clean deletes the copy of a deleted link.
TEST_F(CliLinksTest, LinksStayLinksThroughBackupCompareRestoreAndClean) {
  const CliResult first = Run("backup", {"--yes"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const struct {
    const char* name;
    const char* text;
  } kLinks[] = {
      {"src/lib/lib.so.1", "lib.so.1.2"}, {"src/lib/lib.so", "lib.so.1"},
      {"src/.bashrc", "dotfiles/bashrc"}, {"src/sub-link", "sub"},
      {"src/dangling", "missing.txt"},
  };
  for (const auto& l : kLinks) EXPECT_EQ(TextOf(copy_of(l.name)), l.text) << l.name;
  EXPECT_EQ(ReadFile(copy_of("src/lib/lib.so.1.2")), "the library");
  EXPECT_FALSE(fs::is_symlink(copy_of("src/outside.txt")));
  EXPECT_EQ(ReadFile(copy_of("src/outside.txt")), "from outside");
  EXPECT_EQ(Inode(copy_of("src/pair/first.bin")), Inode(copy_of("src/pair/second.bin")));
  EXPECT_NE(first.out.find(dir_ / "src/.bashrc" + " → " + copy_of("src/.bashrc") + "\n"),
            std::string::npos)
      << first.out;

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos) << second.out;
  const CliResult compare = Run("compare", {});
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
  EXPECT_NE(compare.out.find("0 Files gave Errors"), std::string::npos) << compare.out;

  fs::remove(dir_ / "src/lib/lib.so");
  Link("lib.so.1.2", "src/lib/lib.so");
  const CliResult changed = Run("compare", {});
  EXPECT_EQ(changed.status, 1) << changed.out;
  EXPECT_NE(changed.out.find("Different link at: " + dir_ / "src/lib/lib.so" +
                             " (lib.so.1.2) and " + copy_of("src/lib/lib.so")),
            std::string::npos)
      << changed.out;
  const CliResult third = Run("backup", {});
  EXPECT_EQ(third.status, 0) << third.out << third.err;
  EXPECT_NE(third.out.find(": Backup finished 1 Files copied\n"), std::string::npos) << third.out;
  EXPECT_EQ(TextOf(copy_of("src/lib/lib.so")), "lib.so.1.2");

  const std::string root = dir_ / "restored";
  MakeDirs(root);
  const CliResult restore = Run("restore", {"--to", root});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  for (const auto& l : kLinks) {
    const std::string text = std::string(l.name) == "src/lib/lib.so" ? "lib.so.1.2" : l.text;
    EXPECT_EQ(TextOf(root + dir_ / l.name), text) << l.name;
  }
  EXPECT_EQ(ReadFile(root + dir_ / "src/.bashrc"), "alias ll='ls -l'");
  EXPECT_EQ(Inode(root + dir_ / "src/pair/first.bin"), Inode(root + dir_ / "src/pair/second.bin"));
  EXPECT_EQ(ReadFile(root + dir_ / "src/pair/second.bin"), "one file, two names");

  fs::remove(dir_ / "src/.bashrc");
  const CliResult clean = Run("clean", {});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_NE(clean.out.find("Deleted: " + copy_of("src/.bashrc") + "\n"), std::string::npos)
      << clean.out;
  EXPECT_FALSE(fs::is_symlink(copy_of("src/.bashrc")));
  EXPECT_EQ(ReadFile(copy_of("src/dotfiles/bashrc")), "alias ll='ls -l'");
  EXPECT_EQ(TextOf(copy_of("src/dangling")), "missing.txt");
}

// An exFAT stick holds neither symbolic nor hard links: links are followed as they always were,
// each of the pair's names gets a copy, and the first backup says so once for each.
TEST_F(CliLinksTest, OntoAnExfatStickLinksAreCopiedAndSaidOnce) {
  const testing::MountedTarget stick(dir_, testing::MountKind::kExfat);
  if (!stick.problem().empty()) GTEST_SKIP() << stick.problem();
  const std::string target = stick.path() + "/backup";
  SetTarget(target);
  fs::remove(dir_ / "src/caf\xE9.txt");
  fs::remove(dir_ / "src/dangling");

  const CliResult first = Run("backup", {"--yes"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  for (const char* line : {"Symbolic links could not be kept on this target: ",
                           "Hard links could not be kept on this target: "}) {
    const size_t at = first.err.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << first.err;
    EXPECT_EQ(first.err.find(line, at + 1), std::string::npos) << line << "\n" << first.err;
  }
  EXPECT_EQ(ReadFile(target + dir_ / "src/.bashrc"), "alias ll='ls -l'");
  EXPECT_EQ(ReadFile(target + dir_ / "src/lib/lib.so"), "the library");
  // A link to a folder of its own is passed over as before: the folder is backed up at its path.
  EXPECT_NE(first.err.find("Link passed over, its folder is backed up at its own path: " +
                           dir_ / "src/sub-link → "),
            std::string::npos)
      << first.err;
  EXPECT_EQ(ReadFile(target + dir_ / "src/pair/second.bin"), "one file, two names");

  const CliResult second = Run("backup", {});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(": Backup finished 0 Files copied\n"), std::string::npos) << second.out;
}

}  // namespace
}  // namespace korvisto
