// System calls that fail where no root trick can make them fail (a full disk, a failing fsync,
// close or rename, a refused unlink): no failure may pass as success, and no file may be lost
// or torn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config/file_error.h"
#include "core/config/ini_document.h"
#include "core/config/job_list_file.h"
#include "core/platform/descriptor.h"
#include "core/platform/file_copy.h"
#include "core/platform/os.h"
#include "core/runs/backup_run.h"
#include "core/runs/clean_run.h"
#include "core/runs/engine.h"
#include "core/runs/job_scan.h"
#include "core/runs/message_file.h"
#include "core/scan/dir_scan.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"
#include "support/job_rows.h"
#include "support/recording_host.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::AppendEntry;
using testing::FaultOs;
using testing::MakeDirs;
using testing::OsCall;
using testing::ReadFile;
using testing::RecordingHost;
using testing::SetMtime;
using testing::TempDir;
using testing::WriteFile;

// One call to make fail: the n-th of its kind among those naming a path with `path_part`.
struct Fault {
  OsCall kind;
  int n;
  int error;
  std::string path_part;
};

// A FaultOs with `faults`, installed as the current Os for the object's lifetime.
class InjectedFaults {
 public:
  explicit InjectedFaults(const std::vector<Fault>& faults) : faults_(faults), installed_(os_) {
    for (const Fault& f : faults_) os_.FailNth(f.kind, f.n, f.error, f.path_part);
  }

  // A fault that never fired proves nothing about the code under test.
  void ExpectAllInjected() const {
    for (const Fault& f : faults_) {
      EXPECT_EQ(os_.Injected(f.kind), 1)
          << "call kind " << static_cast<int>(f.kind) << " #" << f.n << " on \"" << f.path_part
          << "\" was made " << os_.Calls(f.kind) << " times";
    }
  }

 private:
  std::vector<Fault> faults_;
  FaultOs os_;
  ScopedOs installed_;
};

// The names in `folder`, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// Paths of temporary copies anywhere below `folder`.
std::vector<std::string> CopyLeftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (IsCopyTempName(entry.path().filename())) found.push_back(entry.path());
  }
  return found;
}

// The folder walk goes to the current Os; a ScopedOs puts its Os in place for its lifetime only,
// and a wrapper passes every call on to the Os it wraps.
TEST(FaultInjectionTest, ScopedOsInstallsForItsLifetimeAndRestores) {
  TempDir dir;
  MakeDirs(dir / "a/b");
  RecordingHost host;
  const auto walk = [&] {
    ScanTree(dir.path(), "*", 0, host, [](const std::string&, const SearchRec&) { return true; });
  };
  Os* const system = &CurrentOs();
  FaultOs outer;
  {
    const ScopedOs install_outer(outer);
    FaultOs inner;  // wraps `outer`, the current Os at its construction
    {
      const ScopedOs install_inner(inner);
      EXPECT_EQ(&CurrentOs(), &inner);
      walk();
      EXPECT_EQ(inner.Calls(OsCall::kListFolder), 3);
      EXPECT_EQ(outer.Calls(OsCall::kListFolder), 3);
    }
    EXPECT_EQ(&CurrentOs(), &outer);
    walk();
    EXPECT_EQ(inner.Calls(OsCall::kListFolder), 3);
    EXPECT_EQ(outer.Calls(OsCall::kListFolder), 6);
  }
  EXPECT_EQ(&CurrentOs(), system);
  walk();
  EXPECT_EQ(outer.Calls(OsCall::kListFolder), 6);
}

// ---- Files replaced atomically: configuration files and the message file ----

constexpr const char* kOldContent = "[Optionen]\r\nNotiz=alt\r\n";

enum class Content {
  kWhole,     // handed over at once: one write
  kInPieces,  // handed over piece by piece, more than one write buffer (64 KiB): several writes
};

// A writer of a file that is replaced atomically; returns how the write went.
struct AtomicWriter {
  const char* name;
  const char* file_name;
  Content content;
  Status (*write)(const std::string& path);
};

// How a write of the configuration layer went, which throws its failures.
template <typename Write>
Status Caught(const Write& write) {
  try {
    write();
    return Status::Ok();
  } catch (const FileError& error) {
    return error.failure();
  }
}

const AtomicWriter kAtomicWriters[] = {
    {"configuration value", "korvisto.ini", Content::kWhole,
     [](const std::string& path) {
       return Caught([&] {
         IniDocument ini = IniDocument::Load(path);
         ini.WriteString("Optionen", "Notiz", "neu");
         ini.UpdateFile();
       });
     }},
    {"job list", "jobs.ini", Content::kWhole,
     [](const std::string& path) {
       return Caught([&] {
         JobList jobs = testing::MakeJobs({{"/data", "*.*", "No"}});
         SaveJobList(jobs, path, nullptr);
       });
     }},
    {"message file", kMessageFileName, Content::kInPieces,
     [](const std::string& path) {
       RecordingHost host;
       Settings settings;
       Engine engine(host, settings, Locale{});
       engine.TargetBase = "/backup/";
       for (int i = 0; i < 5000; ++i) engine.RunMessages.Add("message line " + std::to_string(i));
       const Result<bool> written =
           WriteMessageFile(engine, fs::path(path).parent_path().string() + "/");
       EXPECT_TRUE(!written || *written);  // there was something to write
       return written.status();
     }},
};

TEST(FaultInjectionTest, AtomicWritersReplaceTheFileWhenNothingFails) {
  for (const AtomicWriter& writer : kAtomicWriters) {
    SCOPED_TRACE(writer.name);
    TempDir dir;
    WriteFile(dir / writer.file_name, kOldContent);
    ASSERT_TRUE(Done(writer.write(dir / writer.file_name)));
    const std::string written = ReadFile(dir / writer.file_name);
    EXPECT_NE(written, kOldContent);
    if (writer.content == Content::kInPieces) {
      EXPECT_GT(written.size(), size_t{64 * 1024});
    }
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{writer.file_name});
  }
}

TEST(FaultInjectionTest, AtomicWriteFailureIsToldAndKeepsTheOldFile) {
  const struct {
    const char* name;
    OsCall kind;
    int n;
    int error;
    Content content = Content::kWhole;  // kInPieces: only for writers that write in pieces
  } kCases[] = {
      {"temporary file cannot be created", OsCall::kOpen, 1, EDQUOT},
      {"mode cannot be set", OsCall::kChmod, 1, EPERM},
      {"disk full at the first write", OsCall::kWrite, 1, ENOSPC},
      {"disk full after the first piece", OsCall::kWrite, 2, ENOSPC, Content::kInPieces},
      {"fsync fails", OsCall::kFsync, 1, EIO},
      {"close reports a deferred write error", OsCall::kClose, 1, EIO},
      {"rename fails", OsCall::kRename, 1, EIO},
  };
  for (const AtomicWriter& writer : kAtomicWriters) {
    for (const auto& c : kCases) {
      if (c.content == Content::kInPieces && writer.content != Content::kInPieces) continue;
      SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
      TempDir dir;
      const std::string path = dir / writer.file_name;
      WriteFile(path, kOldContent);
      {
        // The temporary file is the file's name with a random extension.
        InjectedFaults faults({{c.kind, c.n, c.error, std::string(writer.file_name) + "."}});
        EXPECT_EQ(ErrorOf(writer.write(path)), c.error);
        faults.ExpectAllInjected();
      }
      EXPECT_EQ(ReadFile(path), kOldContent);
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{writer.file_name});
    }
  }
}

// ---- The copy step ----

// A copy of "source" to "out/target": over an old target with kReplace, to a free place with
// kKeep.
struct CopyCase {
  const char* name;
  std::vector<Fault> faults;  // path parts: "source", "target" or ".korvisto-" (the temp file)
  ExistingTarget existing;
  bool copied;
};

std::vector<CopyCase> CopyCases() {
  return {
      {"clone refused: in-kernel copy",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""}},
       ExistingTarget::kReplace,
       true},
      {"clone and in-kernel copy refused: read and write",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""}, {OsCall::kCopyRange, 1, EXDEV, ""}},
       ExistingTarget::kReplace,
       true},
      {"in-kernel copy fails with an I/O error",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""}, {OsCall::kCopyRange, 1, EIO, ""}},
       ExistingTarget::kReplace,
       false},
      {"in-kernel copy fails after it started",
       {{OsCall::kClone, 1, EXDEV, ""}, {OsCall::kCopyRange, 2, EXDEV, ""}},
       ExistingTarget::kReplace,
       false},
      {"disk full while writing",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""},
        {OsCall::kCopyRange, 1, ENOSYS, ""},
        {OsCall::kWrite, 2, ENOSPC, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"source read fails while copying by hand",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""},
        {OsCall::kCopyRange, 1, EXDEV, ""},
        {OsCall::kRead, 2, EIO, "source"}},
       ExistingTarget::kReplace,
       false},
      {"source cannot be opened",
       {{OsCall::kOpen, 1, EACCES, "source"}},
       ExistingTarget::kReplace,
       false},
      {"source cannot be looked at",
       {{OsCall::kStat, 1, EIO, "source"}},
       ExistingTarget::kReplace,
       false},
      {"temporary file cannot be created",
       {{OsCall::kOpen, 1, ENOSPC, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"owner cannot be set",
       {{OsCall::kChown, 1, EIO, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"mode cannot be set",
       {{OsCall::kChmod, 1, EIO, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"times cannot be set",
       {{OsCall::kUtimens, 1, EIO, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"source stat after the copy fails",
       {{OsCall::kStat, 2, EIO, "source"}},
       ExistingTarget::kReplace,
       false},
      {"close reports a deferred write error",
       {{OsCall::kClose, 1, EIO, ".korvisto-"}},
       ExistingTarget::kReplace,
       false},
      {"rename fails", {{OsCall::kRename, 1, EIO, "target"}}, ExistingTarget::kReplace, false},
      {"no rename without replacing: a link instead",
       {{OsCall::kRename, 1, EINVAL, "target"}},
       ExistingTarget::kKeep,
       true},
      {"no rename without replacing, and the link fails",
       {{OsCall::kRename, 1, EINVAL, "target"}, {OsCall::kLink, 1, ENOSPC, "target"}},
       ExistingTarget::kKeep,
       false},
      // An rclone mount answers every link with EIO: a look before a plain rename refuses a
      // taken name there, as on FAT.
      {"no rename without replacing, and no links (EIO)",
       {{OsCall::kRename, 1, EINVAL, "target"}, {OsCall::kLink, 1, EIO, "target"}},
       ExistingTarget::kKeep,
       true},
  };
}

// A file system whose in-kernel copy takes at most a MiB per call, as some do: a copy of more
// goes on after its first call, so that a failure can come after the copy started.
class MibPerCopyOs : public OsWrapper {
 public:
  MibPerCopyOs() : OsWrapper(CurrentOs()) {}
  ssize_t CopyFileRange(int in_fd, off_t* in_offset, int out_fd, off_t* out_offset, size_t length,
                        unsigned flags) override {
    return OsWrapper::CopyFileRange(in_fd, in_offset, out_fd, out_offset,
                                    std::min(length, size_t{1} << 20), flags);
  }
};

TEST(FaultInjectionTest, CopyFailureReturnsFalseAndKeepsTheOldTarget) {
  MibPerCopyOs mib_per_copy;
  const ScopedOs short_copies(mib_per_copy);
  constexpr mode_t kMode = 0640;
  const timespec kMtime{1'600'000'000, 123'456'789};
  std::string content(3 << 20, '\0');  // three read buffers
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  for (const CopyCase& c : CopyCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir / "source";
    const std::string target = dir / "out/target";
    WriteFile(source, content);
    // Another user's file, so that the copy is given an owner.
    ASSERT_EQ(chown(source.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(source.c_str(), kMode), 0);
    SetMtime(source, kMtime.tv_sec, kMtime.tv_nsec);
    MakeDirs(dir / "out");
    if (c.existing == ExistingTarget::kReplace) WriteFile(target, "old target");

    bool copied = false;
    {
      InjectedFaults faults(c.faults);
      copied = static_cast<bool>(Done(CopyFile(source, target, c.existing)));
      faults.ExpectAllInjected();
    }

    EXPECT_EQ(copied, c.copied);
    if (c.copied) {
      EXPECT_TRUE(ReadFile(target) == content) << "content differs";
      struct stat st {};
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, kMode);
      EXPECT_EQ(st.st_mtim.tv_sec, kMtime.tv_sec);
      EXPECT_EQ(st.st_mtim.tv_nsec, kMtime.tv_nsec);
    } else if (c.existing == ExistingTarget::kReplace) {
      EXPECT_EQ(ReadFile(target), "old target");
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    }
    EXPECT_EQ(CopyLeftovers(dir.path()), std::vector<std::string>{});
  }
}

// A target that refuses an attribute (FAT, exFAT, SMB, sshfs, or a user who may not give files
// away) gets the data all the same; the refusal is reported, and with the owner refused, a
// set-ID bit never reaches the copy. The source belongs to another user, so that its owner is
// one the copy has to be given.
TEST(FaultInjectionTest, RefusedAttributesAreNoFailure) {
  const struct {
    const char* name;
    OsCall kind;
    int error;
    int RefusedAttributes::*refused;
    mode_t mode;  // of the copy
    bool times_kept;
  } kCases[] = {
      {"owner refused", OsCall::kChown, EPERM, &RefusedAttributes::owner, 0755, true},
      {"owner unsupported", OsCall::kChown, ENOSYS, &RefusedAttributes::owner, 0755, true},
      {"mode refused", OsCall::kChmod, EPERM, &RefusedAttributes::permissions, 0600, true},
      {"mode unsupported", OsCall::kChmod, EOPNOTSUPP, &RefusedAttributes::permissions, 0600, true},
      {"times refused", OsCall::kUtimens, EPERM, &RefusedAttributes::times, 06755, false},
  };
  const timespec kMtime{1'600'000'000, 123'456'789};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "source", "content");
    ASSERT_EQ(chown((dir / "source").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((dir / "source").c_str(), 06755), 0);
    SetMtime(dir / "source", kMtime.tv_sec, kMtime.tv_nsec);
    const UniqueFd folder(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    const Result<UniqueFd> source = OpenSourceFile(dir / "source", Links::kNoFollow);
    ASSERT_TRUE(source.ok());
    Result<RefusedAttributes> result = Failure::System(EINVAL);
    {
      InjectedFaults faults({{c.kind, 1, c.error, ".korvisto-"}});
      result = CopyOpenFileAt(*source, folder.get(), "target", ExistingTarget::kKeep);
      faults.ExpectAllInjected();
    }
    ASSERT_TRUE(Done(result));
    EXPECT_EQ((*result).*c.refused, c.error);
    EXPECT_EQ(ReadFile(dir / "target"), "content");
    struct stat st {};
    ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_mtim.tv_sec == kMtime.tv_sec && st.st_mtim.tv_nsec == kMtime.tv_nsec,
              c.times_kept);
    EXPECT_EQ(CopyLeftovers(dir.path()), std::vector<std::string>{});
  }
}

// ---- Runs over the catalogue ----

class FaultInjectionRunTest : public ::testing::Test {
 protected:
  FaultInjectionRunTest() : engine_(host_, settings_, Locale{}) { settings_.Sekunden = 0; }

  std::string src(const std::string& name) const { return dir_ / "src/" + name; }

  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  Engine engine_;
};

// A deletion that fails is logged as an error, not counted, and the file stays; the others go.
TEST_F(FaultInjectionRunTest, CleanLogsAFailedDeletionAndKeepsTheFile) {
  const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
  engine_.ResetFileList();
  engine_.SourceBase = dir_ / "backup/";
  for (const std::string& name : names) {
    WriteFile(dir_ / "backup/" + name, "backup of " + name);
    AppendEntry(engine_, {dir_ / "backup/" + name, src(name), {}, 1});
  }
  const std::string blocked = dir_ / "backup/b.txt";
  {
    InjectedFaults faults({{OsCall::kUnlink, 1, EBUSY, blocked}});
    RunClean(engine_, 0);
    faults.ExpectAllInjected();
  }

  const auto& lines = engine_.RunMessages.Lines().value();
  EXPECT_EQ(engine_.ResultCount, 2);
  EXPECT_EQ(std::ranges::count(lines, "Error at: " + blocked + " (" + std::strerror(EBUSY) + ")"),
            1);
  EXPECT_EQ(std::ranges::count(lines, "Deleted: " + blocked), 0);
  EXPECT_EQ(std::ranges::count(lines, "Deleted: " + dir_ / "backup/a.txt"), 1);
  EXPECT_EQ(std::ranges::count(lines, "Deleted: " + dir_ / "backup/c.txt"), 1);
  EXPECT_TRUE(lines.back().ends_with(": Finish Delete/Clear Run 2 Files were deleted"))
      << lines.back();
  EXPECT_EQ(ReadFile(blocked), "backup of b.txt");
  EXPECT_EQ(Names(dir_ / "backup"), std::vector<std::string>{"b.txt"});
}

// A source place that cannot be looked at is no proof that the source is gone: the backup file
// stays, and the entry is logged as an error. Only "no such entry" lets the file go.
TEST_F(FaultInjectionRunTest, CleanDeletesOnlyWhenTheSourceIsKnownToBeGone) {
  const struct {
    const char* name;
    int error;
    bool deleted;
  } kCases[] = {
      {"no such entry", ENOENT, true},
      {"a file where a folder should be", ENOTDIR, true},
      {"I/O error", EIO, false},
      {"folder on the way not searchable", EACCES, false},
      {"stale network file handle", ESTALE, false},
      {"out of memory", ENOMEM, false},
  };
  const std::string file = dir_ / "backup/f.txt";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(src("f.txt"), "source");
    WriteFile(file, "backup");
    engine_.ResetFileList();
    engine_.SourceBase = dir_ / "backup/";
    AppendEntry(engine_, {file, src("f.txt"), {}, 1});
    const int lines_before = engine_.RunMessages.Count();
    {
      InjectedFaults faults({{OsCall::kStat, 1, c.error, src("f.txt")}});
      RunClean(engine_, 0);
      faults.ExpectAllInjected();
    }

    const std::vector<std::string> log = engine_.RunMessages.Lines().value();
    const std::vector<std::string> lines(log.begin() + lines_before, log.end());
    EXPECT_EQ(engine_.ResultCount, c.deleted ? 1 : 0);
    EXPECT_EQ(std::ranges::count(lines, "Deleted: " + file), c.deleted ? 1 : 0);
    EXPECT_EQ(std::ranges::count(lines, "Error at: " + file + " (" + std::strerror(c.error) + ")"),
              c.deleted ? 0 : 1);
    EXPECT_EQ(fs::exists(file), !c.deleted);
  }
}

// A copy that fails, at whichever step, is logged once as an error with the system's reason and
// not counted; the old copy stays whole and the other files are copied.
TEST_F(FaultInjectionRunTest, BackupLogsAFailedCopyAndKeepsTheOldCopy) {
  const struct {
    const char* name;
    std::vector<Fault> faults;  // on the paths of b.txt
    int error;                  // the one the line names
  } kCases[] = {
      {"source cannot be opened", {{OsCall::kOpen, 1, EACCES, "/src/b.txt"}}, EACCES},
      // The run's first clone is refused, so no file of the run tries cloning again.
      {"in-kernel copy fails",
       {{OsCall::kClone, 1, EOPNOTSUPP, ""}, {OsCall::kCopyRange, 1, EIO, "/src/b.txt"}},
       EIO},
      {"rename fails", {{OsCall::kRename, 1, ENOSPC, "/src/b.txt"}}, ENOSPC},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "src");
    fs::remove_all(dir_ / "backup");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      WriteFile(src(name), std::string("new content of ") + name);
    }
    const std::string old_copy = dir_ / "backup" + src("b.txt");
    WriteFile(old_copy, "old copy");
    engine_.ResetFileList();
    CollectBackupFiles(engine_, dir_ / "src", dir_ / "backup", "*.*");
    ASSERT_EQ(engine_.FileCount, 3);
    const int lines_before = engine_.RunMessages.Count();
    {
      InjectedFaults faults(c.faults);
      RunBackup(engine_, 0);
      faults.ExpectAllInjected();
    }

    const std::vector<std::string> log = engine_.RunMessages.Lines().value();
    const std::vector<std::string> lines(log.begin() + lines_before, log.end());
    EXPECT_EQ(engine_.ResultCount, 2);
    EXPECT_EQ(std::ranges::count(lines, "Error at: " + src("b.txt") + " → " + old_copy + " (" +
                                            std::strerror(c.error) + ")"),
              1);
    EXPECT_EQ(std::ranges::count(lines, src("b.txt") + " → " + old_copy), 0);
    EXPECT_TRUE(lines.back().ends_with(": Backup finished 2 Files copied")) << lines.back();
    EXPECT_EQ(ReadFile(old_copy), "old copy");
    for (const char* name : {"a.txt", "c.txt"}) {
      EXPECT_EQ(ReadFile(dir_ / "backup" + src(name)), std::string("new content of ") + name);
    }
    EXPECT_EQ(CopyLeftovers(dir_ / "backup"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace korvisto
