// How every step of the platform layer and of the runs fails: with a Failure, which tells why (an
// error number of the system, or a reason of the program's own) and, where the caller cannot know
// it, which file. A step that yields nothing returns a Status; one that yields a value returns a
// Result of it. Run logs show a failure after the names of the files concerned.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace korvisto {

struct Failure {
  enum class Kind {
    kSystem,               // `error` holds the system's error number
    kChangedWhileCopied,   // the source changed during its copy, or is not the file its scan saw
    kLinkOnTheWay,         // a link stands where a folder below the target folder is expected
    kLinkOfAnotherUser,    // a write to a file of the program's own met a link of another user
    kStopped,              // the step was told to stop (the run is being stopped) and gave up
    kLinkOfOtherOwner,     // a link on the way belongs to another user than what it leads to
    kChangedWhileScanned,  // a folder is not the one that its parent listed a moment before
    kStoredNameTooLong,    // a name, stored with look-alikes for what the target refuses, is
                           // longer than a file system takes (stored_names.h)
    kOutsideBase,          // a path names no place below the folder that the step works below
  };

  Kind kind = Kind::kSystem;
  int error = 0;
  // The file concerned, where the step works on one that its caller did not name (a temporary
  // file, a scratch file) or names files in its failures (reading and writing whole files);
  // empty where the caller's own path says it.
  std::string path;
  // With kLinkOfAnotherUser, the link on the way to `path`; empty when `path` itself is it.
  std::string link = {};

  static Failure System(int error, std::string path = {}) {
    return {Kind::kSystem, error, std::move(path)};
  }
  static Failure Own(Kind kind) { return {kind, 0, {}}; }
  static Failure LinkOfAnotherUser(std::string path, std::string link) {
    if (link == path) link.clear();
    return {Kind::kLinkOfAnotherUser, 0, std::move(path), std::move(link)};
  }
  bool operator==(const Failure&) const = default;
};

// What a step that yields nothing came to: nullopt when it was done, else why it was not.
using Status = std::optional<Failure>;

// The Status of a step that set errno: nullopt when `done`, else the system failure errno holds.
Status StatusFromErrno(bool done, std::string path = {});

// Whether `status` is the system failure with error number `error`.
inline bool IsSystemError(const Status& status, int error) {
  return status && status->kind == Failure::Kind::kSystem && status->error == error;
}

// The value that a step yields, or why it yields none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  // By value from a temporary, so that a reference bound to it keeps it.
  T operator*() && { return std::move(std::get<0>(state_)); }
  // The value where the caller knows that there is one (a test); throws std::bad_variant_access
  // when there is none.
  const T& value() const& { return std::get<0>(state_); }
  T value() && { return std::move(std::get<0>(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  // Why there is no value; only when !ok().
  const Failure& failure() const { return std::get<1>(state_); }
  // nullopt when ok(), else failure().
  Status status() const { return ok() ? Status() : Status(failure()); }

 private:
  std::variant<T, Failure> state_;
};

// The words for `failure`: strerror of a system error number, or the program's own words.
std::string ReasonText(const Failure& failure);

// ReasonText after "<path>: " when the failure names its file: "/a/b.ini: Permission denied".
std::string FailureText(const Failure& failure);

}  // namespace korvisto
