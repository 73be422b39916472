#include "core/runs/copy_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/file_system.h"
#include "core/platform/os.h"
#include "support/fault_os.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::MakeDirs;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// One catalogue entry: <dir>/src/<folder>/<name> -> <dir>/copy/<folder>/<name>.
struct File {
  std::string folder;
  std::string name;
  bool copy_there = false;  // the scan found a copy at its place
};

class CopyAheadTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<File>& files) {
    list_.Grow();
    for (size_t i = 0; i < files.size(); ++i) {
      const File& file = files[i];
      const std::string source = dir_ / "src/" + file.folder + "/" + file.name;
      WriteFile(source, "content of " + file.name);
      ASSERT_EQ(chmod(source.c_str(), 0640), 0);
      MakeDirs(dir_ / "copy/" + file.folder);
      const Catalogue::FolderIndex folder =
          list_.AddFolder(dir_ / "src/" + file.folder + "/", Folder(file.folder));
      list_.Set(i, folder, file.name, 0, static_cast<int64_t>(ReadFile(source).size()));
      ScanFacts facts{.source = StatEntry(source, Links::kFollow), .copy = std::nullopt};
      if (file.copy_there) facts.copy = facts.source;
      list_.SetFacts(i, facts);
    }
    count_ = static_cast<int32_t>(files.size());
  }

  std::string Folder(const std::string& folder) { return dir_ / "copy/" + folder + "/"; }

  // Enters the folder of entry `index` as the run does, on a descriptor of the test's own.
  void Enter(CopyAhead& ahead, int32_t index) {
    const std::string folder = std::filesystem::path(list_[index].Destname).parent_path();
    folders_.emplace_back(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ahead.EnterFolder(index, folder + "/", folders_.back().get());
  }

  // Takes the copy of entry `index` and names it; whether there was one.
  bool TakeAndName(CopyAhead& ahead, int32_t index) {
    const Dateirec entry = list_[static_cast<size_t>(index)];
    std::optional<Result<UnnamedCopy>> copy = ahead.Take(index, entry);
    if (!copy) return false;
    EXPECT_TRUE(Done(*copy));
    if (!copy->ok()) return false;
    const std::string name = std::filesystem::path(entry.Destname).filename();
    EXPECT_TRUE(Done((*copy)->file->MoveTo(name, ExistingTarget::kReplace)));
    EXPECT_EQ(ReadFile(entry.Destname), ReadFile(entry.FileName));
    struct stat st {};
    EXPECT_EQ(stat(entry.Destname.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    return true;
  }

  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder(folder))) {
      names.push_back(e.path().filename());
    }
    return names;
  }

  TempDir dir_;
  Catalogue list_;
  int32_t count_ = 0;
  CloneRefusals clone_refusals_;
  std::vector<UniqueFd> folders_;
};

// The entries after the one that entered a folder, whose copies go there and had nothing at
// their place, are copied ahead; the others are left to the run.
TEST_F(CopyAheadTest, CopiesTheNewFilesOfTheEnteredFolderAhead) {
  Fill({{"a", "0"}, {"a", "1"}, {"a", "2", true}, {"a", "3"}, {"b", "0"}, {"b", "1"}});
  CopyAhead ahead(list_, count_, clone_refusals_);
  EXPECT_FALSE(ahead.Take(0, list_[0])) << "no folder entered yet";
  Enter(ahead, 0);
  EXPECT_TRUE(TakeAndName(ahead, 1));
  EXPECT_FALSE(TakeAndName(ahead, 2)) << "a copy was at its place";
  EXPECT_TRUE(TakeAndName(ahead, 3));
  EXPECT_FALSE(TakeAndName(ahead, 4)) << "its folder is not entered yet";
  Enter(ahead, 4);
  EXPECT_TRUE(TakeAndName(ahead, 5));
  EXPECT_EQ(Names("a").size(), 2u);
  EXPECT_EQ(Names("b").size(), 1u);
}

// Copies made ahead and not taken leave nothing behind: not when passed over, not when the run
// ends early.
TEST_F(CopyAheadTest, CopiesNotTakenLeaveNothing) {
  std::vector<File> files;
  for (int i = 0; i < 40; ++i) files.push_back({"a", std::to_string(i)});
  Fill(files);
  {
    CopyAhead ahead(list_, count_, clone_refusals_, 8);
    Enter(ahead, 0);
    EXPECT_TRUE(TakeAndName(ahead, 1));
    // Entries 2 to 9 were copied ahead; taking 12 passes them over.
    EXPECT_TRUE(TakeAndName(ahead, 12));
    EXPECT_TRUE(TakeAndName(ahead, 13));
  }
  std::vector<std::string> names = Names("a");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "12", "13"}));
}

// An entry that is not the catalogue's entry at that index gets no copy made for another.
TEST_F(CopyAheadTest, ACopyIsOnlyForItsOwnEntry) {
  Fill({{"a", "0"}, {"a", "1"}, {"a", "2"}});
  CopyAhead ahead(list_, count_, clone_refusals_);
  Enter(ahead, 0);
  EXPECT_FALSE(ahead.Take(1, list_[2]));
  EXPECT_TRUE(TakeAndName(ahead, 2));
}

// Where the file system cannot make unnamed files, a kill would leave copies made ahead behind
// under their temporary names: the helper gives up at its first and leaves the copies to the run.
TEST_F(CopyAheadTest, GivesUpWhereNewFilesAlwaysHaveNames) {
  Fill({{"a", "0"}, {"a", "1"}, {"a", "2"}, {"a", "3"}});
  testing::FaultOs named_only(testing::UnnamedFiles::kRefused);
  const ScopedOs installed(named_only);
  CopyAhead ahead(list_, count_, clone_refusals_);
  Enter(ahead, 0);
  for (int32_t index = 1; index < count_; ++index) EXPECT_FALSE(TakeAndName(ahead, index));
  EXPECT_EQ(Names("a"), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvisto
