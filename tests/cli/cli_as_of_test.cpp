// korvisto-cli and past states: a history of backups and a clean a second apart, each moment's
// source copied aside; restore-folder and restore --as-of each moment give that copy back, versions
// --as-of lists it, and moments that cannot be had are refused.
#include <gtest/gtest.h>
#include <time.h>

#include <QJsonArray>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/json_answer.h"
#include "core/base/date_time.h"
#include "core/platform/clock.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ReadFile;
using testing::WriteFile;

// Waits for the next whole second of the wall clock and returns it as typed on the command line.
std::string NextSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::this_thread::sleep_for(std::chrono::nanoseconds(1'001'000'000LL - now.tv_nsec));
  return MomentText(TimespecToDateTime({.tv_sec = now.tv_sec + 1, .tv_nsec = 0}));
}

// Each file below `folder` with its content, and each link with its text.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string().substr(folder.size());
    if (entry.is_symlink()) {
      files[name] = "→ " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = ReadFile(entry.path());
    }
  }
  return files;
}

class CliAsOfTest : public testing::CliTreeTest {
 protected:
  // Backups (and a clean) of changes, each followed by the moment after it and a copy of the
  // source as it stood then.
  CliAsOfTest() {
    EXPECT_EQ(Run("set", {"versions", dir_ / "versions"}).status, 0);
    Step({"backup", "--yes"}, [] {});
    Step({"backup"}, [&] { WriteFile(dir_ / "src/a.txt", "alpha 2, longer"); });
    Step({"clean", "--yes"}, [&] { fs::remove(dir_ / "src/sub/b.bin"); });
    Step({"backup"}, [&] {
      WriteFile(dir_ / "src/sub/b.bin", "made again");
      WriteFile(dir_ / "src/a.txt", "alpha 3, not backed up");
      WriteFile(dir_ / "src/a.txt", "alpha 4");
      WriteFile(dir_ / "src/new/d.txt", "new");
      fs::create_symlink("a.txt", dir_ / "src/l");
    });
  }

  void Step(std::vector<std::string> run, const std::function<void()>& change) {
    change();
    const std::string command = run.front();
    run.erase(run.begin());
    const CliResult result = Run(command, run);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    moments_.push_back(NextSecond());
    sources_.push_back(Tree(dir_ / "src"));
  }

  std::vector<std::string> moments_;
  std::vector<std::map<std::string, std::string>> sources_;
};

TEST_F(CliAsOfTest, EachMomentComesBackAsTheSourceWasThen) {
  // The first backup kept nothing: the oldest moment is the start of the second, in which the
  // first moment lies.
  const std::string before = MomentText(*ParseMoment(moments_[0]) - 1.0 / 86400);
  const CliResult first =
      Run("restore-folder", {dir_ / "src", "--as-of", before, "--to", dir_ / "r"});
  EXPECT_EQ(first.status, 2);
  EXPECT_NE(first.err.find(before + " lies before the oldest moment that the versions folder " +
                           dir_ / "versions" + " can tell, " + moments_[0] + "."),
            std::string::npos)
      << first.err;
  EXPECT_FALSE(fs::exists(dir_ / "r"));
  for (size_t moment = 0; moment < moments_.size(); ++moment) {
    SCOPED_TRACE(moments_[moment]);
    const std::string root = dir_ / ("r" + std::to_string(moment));
    const CliResult preview =
        Run("restore-folder", {dir_ / "src", "--as-of", moments_[moment], "--to", root, "-n"});
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_FALSE(fs::exists(root));
    const CliResult restored =
        Run("restore-folder", {dir_ / "src", "--as-of", moments_[moment], "--to", root});
    EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_EQ(Tree(root + dir_ / "src"), sources_[moment]);
    const CliResult whole = Run("restore", {"--as-of", moments_[moment], "--to", root + "-all"});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(Tree(root + "-all" + dir_ / "src"), sources_[moment]);
  }
}

// The listing of a state: a line a file, the names alone with --null, the state in JSON.
TEST_F(CliAsOfTest, VersionsAsOfListsTheStateOfAMoment) {
  const CliResult lines = Run("versions", {dir_ / "src", "--as-of", moments_[2]});
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_TRUE(lines.out.starts_with("State of " + dir_ / "src" + " at " + moments_[2] + ":\n"))
      << lines.out;
  // a.txt as it was then lies in the run folder of the backup that replaced it.
  const size_t a = lines.out.find("  " + dir_ / "src/a.txt\n");
  ASSERT_NE(a, std::string::npos) << lines.out;
  const std::string line =
      lines.out.substr(lines.out.rfind('\n', a) + 1, a - lines.out.rfind('\n', a));
  EXPECT_NE(line.find("  15 bytes  20"), std::string::npos) << line;
  EXPECT_EQ(lines.out.find("b.bin"), std::string::npos) << lines.out;  // cleaned by then

  const CliResult null = Run("versions", {dir_ / "src", "--as-of", moments_[1], "--null"});
  std::vector<std::string> contents;
  for (size_t at = 0; at < null.out.size();) {
    const size_t end = null.out.find('\0', at);
    contents.push_back(ReadFile(null.out.substr(at, end - at)));
    at = end + 1;
  }
  std::ranges::sort(contents);
  std::vector<std::string> expected;
  for (const auto& [name, content] : sources_[1]) expected.push_back(content);
  std::ranges::sort(expected);
  EXPECT_EQ(contents, expected);

  const QJsonObject json =
      testing::ParseAnswer(Run("versions", {dir_ / "src", "--as-of", moments_[2], "--json"}).out);
  EXPECT_EQ(json["files"].toArray().size(), static_cast<qsizetype>(sources_[2].size()));
  const QJsonArray later = json["later"].toArray();
  ASSERT_EQ(later.size(), 3);  // l, new/d.txt and sub/b.bin made again, folder by folder
  EXPECT_EQ(testing::Text(later[0].toObject()["path"]), dir_ / "src/l");
}

TEST_F(CliAsOfTest, BadMomentsAreRefused) {
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"versions", dir_ / "src", "--as-of", "yesterday"}, "needs a moment, YYYY-MM-DD"},
      {{"restore", "--as-of", "2026-12-20 25:00"}, "needs a moment, YYYY-MM-DD"},
      {{"versions", "--as-of", moments_[1]}, "--as-of requires PATH"},
      {{"restore", "--as-of", "2000-01-01", "--to", dir_ / "r"}, "lies before the oldest moment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    const std::string command = args.front();
    args.erase(args.begin());
    const CliResult result = Run(command, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "r"));
}

}  // namespace
}  // namespace korvisto
