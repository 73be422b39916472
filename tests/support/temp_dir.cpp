/*
 * Gives tests real folders, files and environment variables that are put back when the owning
 * object ends. TempDir and ScopedEnv each undo in the destructor what the constructor did, and
 * FakeHome joins them to move the home folder. The file helpers report trouble as test failures
 * instead of returning it.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvisto::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvisto-test-XXXXXX";
  // mkdtemp replaces the six X's in `templ` itself, so the string holds the real path only after
  // this call.
  if (mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests leave read-only folders behind at times; open them so that removal works.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The folder gets its permissions before the iterator's next step tries to enter it. Links are
    // left out because permissions() follows them and would change a target that may lie outside
    // the temporary folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  ASSERT_FALSE(ec) << path << ": " << ec.message();
}

void WriteFile(const std::string& path, std::string_view content) {
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, and there is no folder to make.
  if (!parent.empty()) MakeDirs(parent.string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << "cannot write " << path;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetMtime(const std::string& path, std::time_t seconds, long nanoseconds) {
  // The first entry is the access time, the second the modification time; both get the same value.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  // Copied into a string, since the setenv below may invalidate the pointer. A variable that was
  // not set leaves old_ empty, and the destructor then unsets it instead of setting it to "".
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

// dir_ is declared first, so it exists before home_ uses its path and is removed only after the
// variables are restored.
FakeHome::FakeHome()
    : home_("HOME", dir_ / "home"),
      config_("XDG_CONFIG_HOME", std::nullopt),
      data_("XDG_DATA_HOME", std::nullopt),
      runtime_("XDG_RUNTIME_DIR", std::nullopt) {
  MakeDirs(home());
}

bool AnyFileHolds(const std::string& folder, std::string_view content) {
  if (!std::filesystem::exists(folder)) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_regular_file() follows a link to its target, so links need the second test.
    if (entry.is_regular_file() && !entry.is_symlink() &&
        ReadFile(entry.path().string()) == content) {
      return true;
    }
  }
  return false;
}

}  // namespace korvisto::testing
