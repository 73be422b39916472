// Test fixtures on real folders: a temporary folder removed at the end of the test, file
// helpers, and an environment whose HOME and XDG folders point into a temporary folder.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace korvisto::testing {

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `content` to `path`, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view content);
// The content of `path`; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
// Whether any regular file below `folder` (links not followed) holds exactly `content`.
bool AnyFileHolds(const std::string& folder, std::string_view content);
// Creates `path` and its parents.
void MakeDirs(const std::string& path);
// Sets the modification time of `path` (not following a link).
void SetMtime(const std::string& path, std::time_t seconds, long nanoseconds = 0);

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// HOME = <temp>/home, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR unset, for one test:
// nothing that a test does can reach the real home or runtime folder.
class FakeHome {
 public:
  FakeHome();
  std::string home() const { return dir_ / "home"; }

 private:
  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv config_;
  ScopedEnv data_;
  ScopedEnv runtime_;
};

}  // namespace korvisto::testing
