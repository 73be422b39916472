#include "core/scan/dir_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/os.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::WriteFile;

void Symlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

class DirScanTest : public testing::EngineFixture {
 protected:
  // Paths below the temporary folder of every file that a walk of `folder` (the temporary
  // folder when empty) reports, in walk order.
  std::vector<std::string> Scan(const std::string& mask, int32_t pause_ms = 0,
                                const WalkRules& rules = {}, const std::string& folder = {}) {
    std::vector<std::string> found;
    const std::string root = dir_.path() + "/";
    ScanTree(
        folder.empty() ? dir_.path() : folder, mask, pause_ms, host_,
        [&](const std::string& path, const SearchRec& rec) {
          EXPECT_TRUE(path.starts_with(root)) << path;
          found.push_back(path.substr(root.size()) + rec.Name);
          return true;
        },
        rules);
    return found;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(DirScanTest, EachMaskFindsItsFilesInTheWholeTree) {
  WriteFile(dir_ / "a.doc", "");
  WriteFile(dir_ / "b.txt", "");
  WriteFile(dir_ / "c.pdf", "");
  WriteFile(dir_ / "sub/d.doc", "");
  EXPECT_EQ(Scan("*.doc"), (std::vector<std::string>{"a.doc", "sub/d.doc"}));
  EXPECT_EQ(Scan("*.txt"), (std::vector<std::string>{"b.txt"}));
}

TEST_F(DirScanTest, FilesBeforeSubfoldersAndSubtreeBeforeNextSibling) {
  WriteFile(dir_ / "root.txt", "");
  WriteFile(dir_ / "a/a.txt", "");
  WriteFile(dir_ / "a/deeper/a2.txt", "");
  WriteFile(dir_ / "b/b.txt", "");
  WriteFile(dir_ / "b/deeper/b2.txt", "");
  const std::vector<std::string> a = {"a/a.txt", "a/deeper/a2.txt"};
  const std::vector<std::string> b = {"b/b.txt", "b/deeper/b2.txt"};
  std::vector<std::string> a_first = {"root.txt"}, b_first = {"root.txt"};
  a_first.insert(a_first.end(), a.begin(), a.end());
  a_first.insert(a_first.end(), b.begin(), b.end());
  b_first.insert(b_first.end(), b.begin(), b.end());
  b_first.insert(b_first.end(), a.begin(), a.end());

  const auto found = Scan("*");
  EXPECT_TRUE(found == a_first || found == b_first) << ::testing::PrintToString(found);
}

TEST_F(DirScanTest, HiddenFilesAndFoldersAreWalked) {
  WriteFile(dir_ / ".hidden", "");
  WriteFile(dir_ / ".config/settings.ini", "");
  EXPECT_EQ(Sorted(Scan("*")), (std::vector<std::string>{".config/settings.ini", ".hidden"}));
}

// Each real folder inside the walked folder is walked once, at its own path, however links lead
// back to it; each link is named with the folder it stands for.
TEST_F(DirScanTest, EachRealFolderIsWalkedOnceAtItsOwnPath) {
  WriteFile(dir_ / "a/fa.txt", "");
  WriteFile(dir_ / "b/fb.txt", "");
  Symlink("..", dir_ / "a/up");     // the root, an ancestor of a
  Symlink(".", dir_ / "a/self");    // a itself
  Symlink("../b", dir_ / "a/tob");  // a sibling
  Symlink("../a", dir_ / "b/toa");
  Symlink("b", dir_ / "lb");
  std::vector<std::string> reported;
  const std::string real = RealPath(dir_.path()).value();
  const WalkRules rules{
      .links = Links::kFollow, .passed_over = {}, .report = [&](const RunEvent& event) {
        EXPECT_EQ(event.kind, RunEventKind::kLinkToOwnFolder);
        reported.push_back(event.path + " " + event.other);
      }};
  EXPECT_EQ(Sorted(Scan("*", 0, rules)), (std::vector<std::string>{"a/fa.txt", "b/fb.txt"}));
  EXPECT_EQ(Sorted(reported), (std::vector<std::string>{
                                  dir_ / "a/self " + real + "/a",
                                  dir_ / "a/tob " + real + "/b",
                                  dir_ / "a/up " + real,
                                  dir_ / "b/toa " + real + "/a",
                                  dir_ / "lb " + real + "/b",
                              }));
}

// A link to a folder of the job folder never takes that folder's place, whichever of the two
// the listing gives first (here: created first, and named so that it sorts first or last).
TEST_F(DirScanTest, LinkToAFolderInsideNeverTakesItsPlaceInEitherListingOrder) {
  const struct {
    const char* link;
    const char* real;
    bool link_first;
  } cases[] = {
      {"Docs", "Documents", false},
      {"Docs", "Documents", true},
      {"zz-link", "Documents", false},
      {"zz-link", "Documents", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.link_first ? " first" : " last"));
    const std::string home = dir_ / (std::string(c.link) + (c.link_first ? "1" : "2"));
    MakeDirs(home);
    if (c.link_first) Symlink(c.real, home + "/" + c.link);  // dangling until the folder is made
    WriteFile(home + "/" + c.real + "/letter.odt", "");
    WriteFile(home + "/" + c.real + "/sub/older.odt", "");
    if (!c.link_first) Symlink(c.real, home + "/" + c.link);
    const std::string below = home.substr(dir_.path().size() + 1) + "/";
    for (const int32_t pause : {0, 1}) {
      EXPECT_EQ(Sorted(Scan("*", pause, {}, home)),
                (std::vector<std::string>{below + c.real + "/letter.odt",
                                          below + c.real + "/sub/older.odt"}))
          << "pause " << pause;
    }
  }
}

// A link to a folder outside the walked folder is followed, and within what it leads to the
// same rule holds: a link there to one of its own folders is passed over.
TEST_F(DirScanTest, LinkToAFolderOutsideIsFollowedOnce) {
  WriteFile(dir_ / "job/own.txt", "");
  WriteFile(dir_ / "photos/2013/lake.jpg", "");
  Symlink("2013", dir_ / "photos/latest");
  Symlink("../photos", dir_ / "job/pictures");
  Symlink("../photos", dir_ / "job/pictures-again");
  std::vector<RunEvent> reports;
  const WalkRules rules{.links = Links::kFollow,
                        .passed_over = {},
                        .report = [&](const RunEvent& event) { reports.push_back(event); }};
  const std::vector<std::string> found = Sorted(Scan("*", 0, rules, dir_ / "job"));
  ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
  EXPECT_EQ(found[0], "job/own.txt");
  EXPECT_TRUE(found[1] == "job/pictures/2013/lake.jpg" ||
              found[1] == "job/pictures-again/2013/lake.jpg")
      << found[1];
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, RunEventKind::kLinkToOwnFolder);
  EXPECT_TRUE(reports[0].path.ends_with("/latest")) << reports[0].path;
}

// Folders outside the walked folder that each link twice to the next: walked by every path, 30
// levels would be 2^30 walks of the last one.
TEST_F(DirScanTest, FoldersLinkingToEachOtherCostOneWalkEach) {
  constexpr int kLevels = 30;
  for (int i = 0; i < kLevels; ++i) {
    const std::string folder = dir_ / ("d" + std::to_string(i));
    WriteFile(folder + "/f" + std::to_string(i), "");
    if (i + 1 < kLevels) {
      Symlink("../d" + std::to_string(i + 1), folder + "/one");
      Symlink("../d" + std::to_string(i + 1), folder + "/two");
    }
  }
  MakeDirs(dir_ / "job");
  Symlink("../d0", dir_ / "job/entry");
  EXPECT_EQ(Scan("*", 0, {}, dir_ / "job").size(), static_cast<size_t>(kLevels));
}

// The target folder inside the source, met directly or through a link, is never entered and is
// named once.
TEST_F(DirScanTest, TargetFolderIsPassedOverAndNamedOnce) {
  WriteFile(dir_ / "data/a.txt", "");
  WriteFile(dir_ / "data/backup/copy.txt", "");
  Symlink("backup", dir_ / "data/to-backup");
  std::vector<RunEvent> reports;
  const WalkRules rules{.links = Links::kFollow,
                        .passed_over = dir_ / "data/backup/",
                        .report = [&](const RunEvent& event) { reports.push_back(event); }};
  EXPECT_EQ(Scan("*", 0, rules), std::vector<std::string>{"data/a.txt"});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, RunEventKind::kTargetPassedOver);
  EXPECT_TRUE(reports[0].path == dir_ / "data/backup" || reports[0].path == dir_ / "data/to-backup")
      << reports[0].path;
}

// A scan of the backup never goes through a link: each one is an entry of its own, looked at
// itself, and what it leads to is not read.
TEST_F(DirScanTest, WithoutFollowingLinksEachLinkIsAnEntryOfItsOwn) {
  WriteFile(dir_ / "outside/secret.txt", "");
  WriteFile(dir_ / "data/a.txt", "");
  Symlink(dir_ / "outside", dir_ / "data/folder-link");
  Symlink(dir_ / "outside/secret.txt", dir_ / "data/file-link.txt");
  std::vector<std::string> links;
  ScanTree(dir_ / "data", "*", 0, host_,
           [&](const std::string& path, const SearchRec& rec) {
             if (rec.Kind == EntryKind::kLink) {
               links.push_back(path + rec.Name);
               // Looked at itself: the length is its text's.
               EXPECT_EQ(rec.Size,
                         static_cast<int64_t>(
                             std::filesystem::read_symlink(path + rec.Name).string().size()))
                   << rec.Name;
             }
             return true;
           },
           {.links = Links::kNoFollow, .passed_over = {}, .report = [](const RunEvent& event) {
              ADD_FAILURE() << FormatLogLine(event, 0, Locale{});
            }});
  EXPECT_EQ(Sorted(links),
            (std::vector<std::string>{dir_ / "data/file-link.txt", dir_ / "data/folder-link"}));
}

// With links kept, a link stays an entry of its own when its text, read as text against its
// folder, leads to the same file or folder inside the walked folder, or when it leads nowhere;
// any other link is followed as before.
TEST_F(DirScanTest, LinksLeadingInsideTheWalkedFolderAreKeptAsLinks) {
  WriteFile(dir_ / "job/lib.so.1", "");
  WriteFile(dir_ / "job/sub/s.txt", "");
  WriteFile(dir_ / "outside/o.txt", "");
  Symlink("job", dir_ / "job-alias");
  const struct {
    const char* name;
    std::string text;
    bool kept;
  } kCases[] = {
      {"lib.so", "lib.so.1", true},
      {"sub/up.txt", "../lib.so.1", true},
      {"absolute.so", dir_ / "job/lib.so.1", true},
      {"dangling", "missing", true},
      {"sub-link", "sub", true},
      {"out.txt", "../outside/o.txt", false},
      {"escape.txt", "sub/../../outside/o.txt", false},
      {"alias.so", "../job-alias/lib.so.1", false},  // inside only through a link on the way
  };
  for (const auto& c : kCases) Symlink(c.text, dir_ / ("job/" + std::string(c.name)));
  std::map<std::string, EntryKind> found;
  ScanTree(dir_ / "job", "*", 0, host_,
           [&](const std::string& path, const SearchRec& rec) {
             found[path.substr(dir_.path().size() + 5) + rec.Name] = rec.Kind;
             return true;
           },
           {.links = Links::kFollow, .keep_links = true, .passed_over = {}, .report = {}});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(found.contains(c.name));
    EXPECT_EQ(found[c.name], c.kept ? EntryKind::kLink : EntryKind::kFile);
  }
  EXPECT_FALSE(found.contains("sub-link/s.txt"));  // kept as a link, not walked
}

// A start folder that is not there, and any folder that cannot be listed, are reported with the
// reason; the walk goes on with the rest.
TEST_F(DirScanTest, FoldersNotFoundOrUnreadableAreReported) {
  WriteFile(dir_ / "open/a.txt", "");
  WriteFile(dir_ / "closed/b.txt", "");
  std::vector<RunEvent> reports;
  const WalkRules rules{.links = Links::kFollow,
                        .passed_over = {},
                        .report = [&](const RunEvent& event) { reports.push_back(event); }};
  EXPECT_TRUE(Scan("*", 0, rules, dir_ / "missing").empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, RunEventKind::kFolderNotFound);
  EXPECT_EQ(reports[0].path, dir_ / "missing");

  reports.clear();
  std::vector<std::string> found;
  {
    testing::FaultOs os;
    os.FailNth(testing::OsCall::kOpen, 1, EACCES, "/closed");
    const ScopedOs installed(os);
    found = Scan("*", 0, rules);
    EXPECT_EQ(os.Injected(testing::OsCall::kOpen), 1);
  }
  EXPECT_EQ(found, std::vector<std::string>{"open/a.txt"});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, RunEventKind::kFolderUnreadable);
  EXPECT_EQ(reports[0].path, dir_ / "closed");
  EXPECT_EQ(reports[0].reason, Failure::System(EACCES));
}

// A folder that can be listed but whose entries cannot be looked at (mode 644 for its owner) is
// reported with the reason, not passed over as if empty; what could be looked at is walked.
TEST_F(DirScanTest, EntriesThatCannotBeLookedAtMakeTheFolderUnreadable) {
  WriteFile(dir_ / "half/a.txt", "");
  WriteFile(dir_ / "half/b.txt", "");
  WriteFile(dir_ / "half/sub/c.txt", "");
  for (const char* entry : {"/half/b.txt", "/half/sub"}) {
    SCOPED_TRACE(entry);
    std::vector<RunEvent> reports;
    const WalkRules rules{.links = Links::kFollow,
                          .passed_over = {},
                          .report = [&](const RunEvent& event) { reports.push_back(event); }};
    std::vector<std::string> found;
    {
      testing::FaultOs os;
      os.FailNth(testing::OsCall::kStat, 1, EACCES, entry);
      const ScopedOs installed(os);
      found = Sorted(Scan("*", 0, rules));
      EXPECT_EQ(os.Injected(testing::OsCall::kStat), 1);
    }
    EXPECT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    EXPECT_TRUE(std::ranges::find(found, "half/a.txt") != found.end());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, RunEventKind::kFolderUnreadable);
    EXPECT_EQ(reports[0].path, dir_ / "half");
    EXPECT_EQ(reports[0].reason, Failure::System(EACCES));
  }
}

TEST_F(DirScanTest, DanglingLinksAndPipesArePassedOver) {
  WriteFile(dir_ / "file.txt", "");
  Symlink("missing.txt", dir_ / "dangling.txt");
  Symlink("missing", dir_ / "dangling-folder");
  ASSERT_EQ(mkfifo((dir_ / "pipe.txt").c_str(), 0666), 0);
  EXPECT_EQ(Scan("*"), (std::vector<std::string>{"file.txt"}));
}

TEST_F(DirScanTest, NamesThatAreNotUtf8ComeThroughUnchanged) {
  WriteFile(dir_ / "caf\xE9.txt", "");
  EXPECT_EQ(Scan("*.txt"), (std::vector<std::string>{"caf\xE9.txt"}));
}

TEST_F(DirScanTest, FalseFromTheCallbackStopsTheWalk) {
  WriteFile(dir_ / "1.txt", "");
  WriteFile(dir_ / "2.txt", "");
  WriteFile(dir_ / "sub/3.txt", "");
  WriteFile(dir_ / "sub/4.txt", "");
  for (int stop_at : {1, 2, 3}) {
    SCOPED_TRACE(stop_at);
    int calls = 0;
    ScanTree(dir_.path(), "*", 0, host_,
             [&](const std::string&, const SearchRec&) { return ++calls < stop_at; });
    EXPECT_EQ(calls, stop_at);
  }
}

TEST_F(DirScanTest, MissingOrEmptyFolderGivesNothing) {
  int calls = 0;
  const auto count = [&](const std::string&, const SearchRec&) {
    ++calls;
    return false;
  };
  ScanTree(dir_ / "missing", "*", 0, host_, count);
  // An empty folder must not turn into "/"; should it, the first file found there stops it.
  ScanTree("", "*", 0, host_, count);
  EXPECT_EQ(calls, 0);
}

TEST_F(DirScanTest, ReportsSizeAndModificationTime) {
  WriteFile(dir_ / "f.txt", "abc");
  testing::SetMtime(dir_ / "f.txt", 1'700'000'000, 123'456'789);
  std::vector<std::pair<std::string, SearchRec>> found;
  ScanTree(dir_.path(), "*", 0, host_, [&](const std::string& path, const SearchRec& rec) {
    found.emplace_back(path, rec);
    return true;
  });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, dir_.path() + "/");
  EXPECT_EQ(found[0].second.Name, "f.txt");
  EXPECT_EQ(found[0].second.Size, 3);
  EXPECT_EQ(found[0].second.TimeStamp.tv_sec, 1'700'000'000);
  EXPECT_EQ(found[0].second.TimeStamp.tv_nsec, 123'456'789);
}

// A pause is slept on the walking side, once before each folder is listed, and changes nothing
// of what the walk gives.
TEST_F(DirScanTest, PauseIsTakenOnEnteringEachFolderAndChangesNothingElse) {
  for (const char* name : {"0.txt", "a/1.txt", "a/b/2.txt", "c/3.txt"}) WriteFile(dir_ / name, "");
  const std::vector<std::string> without_pause = Scan("*", 0);
  EXPECT_EQ(clock_.slept_ms(), 0);
  EXPECT_EQ(Scan("*", 7), without_pause);
  EXPECT_EQ(clock_.slept_ms(), 4 * 7) << "four folders";
}

// An Os whose sleeps wait until the test lets them go (or 10 s have passed).
class HeldSleepOs : public OsWrapper {
 public:
  HeldSleepOs() : OsWrapper(CurrentOs()) {}
  int Nanosleep(const timespec*, timespec*) override {
    std::unique_lock lock(mutex_);
    held_ = !released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
    return 0;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  // Whether a sleep ran out of time instead of being let go.
  bool held() {
    const std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  bool held_ = false;
};

// While the walk is held up (here by its pause), the taking thread keeps the front end alive.
TEST_F(DirScanTest, MessagesAreProcessedWhileTheWalkIsHeldUp) {
  WriteFile(dir_ / "a/1.txt", "");
  HeldSleepOs os;
  const ScopedOs installed(os);
  host_.on_process_messages = [&os] { os.Release(); };
  EXPECT_EQ(Scan("*", 1), (std::vector<std::string>{"a/1.txt"}));
  EXPECT_GE(host_.messages_processed, 1);
  EXPECT_FALSE(os.held()) << "no message was processed while the walk waited";
}

TEST_F(DirScanTest, WalksVeryDeepTrees) {
  // Single-letter folders, as deep as a full path below PATH_MAX allows (about 2000 levels).
  const std::string file = "deep.txt";
  const int depth = static_cast<int>((4000 - dir_.path().size() - file.size() - 1) / 2);
  int fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < depth; ++level) {
    ASSERT_EQ(mkdirat(fd, "d", 0777), 0) << level;
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    ASSERT_GE(fd, 0) << level;
  }
  const int file_fd = openat(fd, file.c_str(), O_WRONLY | O_CREAT, 0666);
  close(fd);
  ASSERT_GE(file_fd, 0);
  close(file_fd);

  std::string deepest;
  for (int level = 0; level < depth; ++level) deepest += "d/";
  EXPECT_EQ(Scan("*.txt"), (std::vector<std::string>{deepest + file}));

  // Removed bottom up here: a recursive removal would hold one descriptor per level.
  EXPECT_EQ(unlink((dir_.path() + "/" + deepest + file).c_str()), 0);
  for (; !deepest.empty(); deepest.resize(deepest.size() - 2)) {
    EXPECT_EQ(rmdir((dir_.path() + "/" + deepest).c_str()), 0) << deepest.size();
  }
}

}  // namespace
}  // namespace korvisto
