// The program's own files (configuration, its ".bak" copy, the message file, the run lock) are
// written through a link only when root or the running user owns every link on the way: run as
// root with another user's HOME, a planted link must not choose which file root replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/base/locale_formats.h"
#include "core/config/file_error.h"
#include "core/config/form_state.h"
#include "core/config/job_list_file.h"
#include "core/platform/file_lock.h"
#include "core/runs/engine.h"
#include "core/runs/message_file.h"
#include "support/job_rows.h"
#include "support/recording_host.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::MakeDirs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uid_t kOtherUser = 65534;

enum class Owner { kRunningUser, kOtherUser };

// Makes the link `path` -> `text`, owned by `owner`.
void MakeLink(const std::string& text, const std::string& path, Owner owner) {
  ASSERT_EQ(symlink(text.c_str(), path.c_str()), 0) << path;
  const uid_t uid = owner == Owner::kRunningUser ? geteuid() : kOtherUser;
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
}

// Every entry below `folder`, links not followed.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.insert(entry.path().string());
  }
  return entries;
}

// A writer of one of the program's files, by its real entry point: the file's name, the text
// that the written file holds, and the write into `folder` (ending in "/").
struct Writer {
  const char* name;
  const char* file_name;
  const char* mark;
  std::function<Status(const std::string& folder)> write;
};

const Writer kWriters[] = {
    {"message file", kMessageFileName, "a line of the run",
     [](const std::string& folder) {
       testing::RecordingHost host;
       Settings settings;
       Engine engine(host, settings, Locale{});
       engine.TargetBase = "/backup/";
       engine.RunMessages.Add("a line of the run");
       return WriteMessageFile(engine, folder).status();
     }},
    {"configuration", "korvisto.ini", "/data",
     [](const std::string& folder) -> Status {
       JobList jobs = testing::MakeJobs({{"/data", "*.*", "No"}});
       try {
         SaveJobList(jobs, folder + "korvisto.ini", nullptr);
       } catch (const FileError& error) {
         return error.failure();
       }
       return Status::Ok();
     }},
};

// A link below the test's folder: at `at`, or at the program's file when `at` is empty.
struct Link {
  const char* at;
  const char* text;  // relative texts are taken from the link's folder
  Owner owner;
};

struct Case {
  const char* name;
  std::vector<Link> links;
  const char* reached;  // the file written, below the test's folder; empty when refused
  const char* refused;  // the link of another user named, "" for the program's file itself
};

// The program's file is conf/<file name>; elsewhere/target holds "old" and stands for a file of
// the system.
const Case kCases[] = {
    {"own link", {{"", "ABS/elsewhere/target", Owner::kRunningUser}}, "elsewhere/target", ""},
    {"own relative link",
     {{"", "../elsewhere/target", Owner::kRunningUser}},
     "elsewhere/target",
     ""},
    {"own dangling link", {{"", "ABS/elsewhere/new", Owner::kRunningUser}}, "elsewhere/new", ""},
    {"link of another user", {{"", "ABS/elsewhere/target", Owner::kOtherUser}}, "", ""},
    {"dangling link of another user", {{"", "ABS/elsewhere/new", Owner::kOtherUser}}, "", ""},
    {"own link to a link of another user",
     {{"", "ABS/hop", Owner::kRunningUser}, {"hop", "elsewhere/target", Owner::kOtherUser}},
     "",
     "hop"},
    {"own link through a folder link of another user",
     {{"", "ABS/via/target", Owner::kRunningUser}, {"via", "elsewhere", Owner::kOtherUser}},
     "",
     "via"},
};

// `text` with "ABS" replaced by the test's folder.
std::string Absolute(const std::string& text, const TempDir& dir) {
  return text.starts_with("ABS") ? dir.path() + text.substr(3) : text;
}

TEST(OwnFileLinksTest, WritesFollowOnlyLinksOfRootOrTheRunningUser) {
  for (const Writer& writer : kWriters) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
      TempDir dir;
      MakeDirs(dir / "conf");
      WriteFile(dir / "elsewhere/target", "old");
      const std::string file = dir / "conf/" + writer.file_name;
      for (const Link& link : c.links) {
        MakeLink(Absolute(link.text, dir), *link.at == '\0' ? file : dir / link.at, link.owner);
      }
      const std::set<std::string> before = Entries(dir.path());

      const Status written = writer.write(dir / "conf/");
      if (*c.reached != '\0') {
        ASSERT_TRUE(Done(written));
        EXPECT_NE(ReadFile(dir / c.reached).find(writer.mark), std::string::npos);
        EXPECT_TRUE(fs::is_symlink(file));
        continue;
      }
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.failure().kind, Failure::Kind::kLinkOfAnotherUser);
      EXPECT_EQ(written.failure().path, file);
      EXPECT_EQ(written.failure().link, *c.refused == '\0' ? "" : dir / c.refused);
      EXPECT_EQ(ReadFile(dir / "elsewhere/target"), "old");
      EXPECT_EQ(Entries(dir.path()), before);
    }
  }
}

TEST(OwnFileLinksTest, CopyAndLockGoIntoAFolderBehindALinkOnlyOfRootOrTheRunningUser) {
  for (const Owner owner : {Owner::kRunningUser, Owner::kOtherUser}) {
    const bool trusted = owner == Owner::kRunningUser;
    SCOPED_TRACE(trusted ? "own folder link" : "folder link of another user");
    TempDir dir;
    WriteFile(dir / "real/korvisto.ini", "[Check]\nWroteSuccesful=1\n");
    MakeLink(dir / "real", dir / "conf", owner);

    // A load that finds the write marker refreshes the ".bak" copy beside the file.
    LoadFormState("Form", {}, dir / "conf/korvisto.ini", Locale{});
    EXPECT_EQ(fs::exists(dir / "real/korvisto.bak"), trusted);

    FileLock lock(dir / "conf/run.lock");
    const Status taken = lock.TryLock();
    EXPECT_EQ(fs::exists(dir / "real/run.lock"), trusted);
    if (trusted) {
      EXPECT_TRUE(Done(taken));
    } else {
      ASSERT_FALSE(taken.ok());
      EXPECT_EQ(taken.failure().kind, Failure::Kind::kLinkOfAnotherUser);
      EXPECT_EQ(taken.failure().link, dir / "conf");
      EXPECT_EQ(FailureText(taken.failure()), dir / "conf/run.lock: leads through " + dir / "conf" +
                                                  ", a link of another user, not followed");
    }
  }
}

}  // namespace
}  // namespace korvisto
