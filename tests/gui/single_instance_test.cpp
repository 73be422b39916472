// One window per configuration file: a second start hands over to the first and ends.
#include "gui/single_instance.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using gui::SingleInstance;
using Role = gui::SingleInstance::Role;
using testing::MakeDirs;
using testing::WriteFile;

// Runs the event loop until `done` holds, for at most `ms` milliseconds.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  // qWait runs the event loop, without which queued signals would not arrive. `done` is asked
  // repeatedly and once more after the loop, so it must not change anything.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QTest::qWait(10);
  return done();
}

class SingleInstanceProgramTest : public ::testing::Test {
 protected:
  // A folder below the test's folder with the given mode (and owner, for another user).
  std::string Folder(const std::string& name, mode_t mode, uid_t owner = 0) {
    const std::string folder = dir_ / name;
    MakeDirs(folder);
    // Set on its own after the folder is made, since the umask trims the mode given at creation;
    // under 022 a 0777 would come out as 0755.
    chmod(folder.c_str(), mode);
    // 0 means that the folder keeps the user running the test as its owner; handing it to another
    // user takes root.
    if (owner != 0) {
      EXPECT_EQ(chown(folder.c_str(), owner, owner), 0);
    }
    return folder;
  }

  testing::TempDir dir_;
};

// The runtime folder comes first, then the configuration's, and nullopt means that neither will
// do. The configuration folder may be readable by others, 0755, but is turned down when its group
// may write, 0775, or another user owns it.
TEST_F(SingleInstanceProgramTest, OnlyAFolderNobodyElseCanWriteHoldsTheSocket) {
  ASSERT_EQ(getuid(), 0u) << "the folders below are made by the user running the test";
  const std::string runtime = Folder("runtime", 0700);
  const std::string config = Folder("config", 0755);
  const std::string shared = Folder("shared", 0777);
  const std::string group = Folder("group", 0775);
  const std::string others = Folder("others", 0700, 65534);
  const std::string link = dir_ / "link";
  // Points to the folder that the first case accepts, so the link alone is the reason for falling
  // back to the configuration folder.
  std::filesystem::create_directory_symlink(runtime, link);
  const struct {
    const char* name;
    std::string runtime;
    std::string config;
    std::optional<std::string> folder;
  } cases[] = {
      {"the runtime folder", runtime, config, runtime + "/"},
      {"no runtime folder: the configuration's", "", config, config + "/"},
      {"a runtime folder others may enter", config, config, config + "/"},
      {"a runtime folder anyone may write", shared, config, config + "/"},
      {"a runtime folder of another user", others, config, config + "/"},
      {"a link to a runtime folder", link, config, config + "/"},
      {"a configuration folder the group may write", "", group, std::nullopt},
      {"a configuration folder of another user", shared, others, std::nullopt},
      {"a missing folder", dir_ / "missing", dir_ / "missing", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gui::InstanceFolder(c.runtime, c.config), c.folder);
  }
}

// Paths that lead to one file, through a link or a "./", give one name, so two starts meet however
// the file was spelled; other.ini beside it gets a different one.
TEST_F(SingleInstanceProgramTest, TheNameFollowsTheRealPathOfTheConfiguration) {
  const std::string config = dir_ / "config/korvisto.ini";
  WriteFile(config, "");
  std::filesystem::create_directory_symlink(dir_ / "config", dir_ / "link");
  const QString name = gui::InstanceName(config);
  EXPECT_TRUE(name.startsWith(QStringLiteral("korvisto-%1-").arg(getuid()))) << name.toStdString();
  EXPECT_EQ(gui::InstanceName(dir_ / "link/korvisto.ini"), name);
  EXPECT_EQ(gui::InstanceName(dir_ / "config/./korvisto.ini"), name);
  EXPECT_NE(gui::InstanceName(dir_ / "config/other.ini"), name);
  // A file not made yet: by its folder's real path.
  EXPECT_EQ(gui::InstanceName(dir_ / "link/other.ini"),
            gui::InstanceName(dir_ / "config/other.ini"));
}

// Another user's program on the same file has a lock and a socket of its own, neither taken by
// this one nor answering it: the name holds the number of the user who runs. Asked in a child that
// becomes uid 65534, with that number written out rather than asked of the system.
TEST_F(SingleInstanceProgramTest, TheNameHoldsTheNumberOfTheUserWhoRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  const std::string config = dir_ / "config/korvisto.ini";
  WriteFile(config, "");
  const QString as_root = gui::InstanceName(config);
  ASSERT_TRUE(as_root.startsWith(QStringLiteral("korvisto-0-"))) << as_root.toStdString();

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0) {
      _exit(2);
    }
    const QByteArray name = gui::InstanceName(config).toLatin1();
    _exit(write(out[1], name.data(), name.size()) == name.size() ? 0 : 1);
  }
  close(out[1]);
  std::string as_nobody;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) as_nobody.append(buffer, got);
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: could not become uid 65534";
  // The same file: the same digest after the user's number.
  EXPECT_EQ(as_nobody, "korvisto-65534-" + as_root.mid(11).toStdString());
}

TEST_F(SingleInstanceProgramTest, ASecondStartOnTheSameFileHandsOver) {
  const std::string runtime = Folder("runtime", 0700);
  const std::string config = dir_ / "config/korvisto.ini";
  const std::string other = dir_ / "config/other.ini";
  MakeDirs(dir_ / "config");
  int shown = 0;
  {
    // Lives in this block so that its end frees the claim for `next` below.
    SingleInstance first(config, runtime);
    // Connected before anyone can hand over, as a signal with no receiver is lost.
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_EQ(first.Claim(), Role::kFirst);
    SingleInstance beside(other, runtime);
    EXPECT_EQ(beside.Claim(), Role::kFirst) << "another configuration has a window of its own";
    SingleInstance second(config, runtime);
    EXPECT_EQ(second.Claim(), Role::kHandedOver);
    EXPECT_TRUE(WaitFor([&] { return shown == 1; }));
  }
  // The first has ended: the next start is the first again.
  SingleInstance next(config, runtime);
  EXPECT_EQ(next.Claim(), Role::kFirst);
}

TEST_F(SingleInstanceProgramTest, WithoutASafeFolderTheProgramGoesOnAlone) {
  const std::string config = Folder("config", 0777) + "/korvisto.ini";
  // Mode 0777 rules out the configuration folder and no runtime folder is given, so Claim reports
  // a role of its own instead of kFirst.
  SingleInstance first(config, "");
  EXPECT_EQ(first.Claim(), Role::kUnguarded);
}

TEST_F(SingleInstanceProgramTest, TheProgramStartedTwiceEndsTheSecondStart) {
  testing::FakeHome home;
  const std::string runtime = Folder("runtime", 0700);
  // Taken after `home` is made, so that whatever it sets in the environment reaches both
  // processes.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
  QProcess first;
  first.setProcessEnvironment(environment);
  first.start(QStringLiteral(KORVISTO_PROGRAM), {});
  ASSERT_TRUE(first.waitForStarted());
  // The first listens once it holds the configuration.
  ASSERT_TRUE(WaitFor([&] {
    // The socket file is the sign that the first is ready; a second start before it appears could
    // find nobody to hand over to.
    for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
      if (entry.path().extension() == ".socket") return true;
    }
    return false;
  })) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(KORVISTO_PROGRAM), {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running) << "the first goes on";
  // The first would run on by itself; waiting after the kill lets it end before its QProcess and
  // the folders go away.
  first.kill();
  first.waitForFinished();
}

}  // namespace
}  // namespace korvisto
