// How every step of the platform layer and of the runs fails: with a Failure, which tells why (an
// error number of the system, or a reason of the program's own) and, where the caller cannot know
// it, which file. A step that yields nothing returns a Status; one that yields a value returns a
// Result of it. Run logs show a failure after the names of the files concerned.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
    kKeptInCache,          // a file to be read from the drive keeps pages in the page cache
                           // (page_cache.h)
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

// What a step that yields nothing came to: ok() when it was done, else failure() tells why, as a
// Result reads. It has no conversion to bool: every reader asks ok(), so that no test of it can
// be taken the wrong way round.
class [[nodiscard]] Status {
 public:
  // The Status of a step that was done.
  static Status Ok() { return Status(); }
  Status(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit, as Result's

  bool ok() const { return !failure_.has_value(); }
  // Why the step was not done; only when !ok(): throws std::bad_optional_access when ok().
  const Failure& failure() const { return failure_.value(); }
  // Equal when both are ok, or both failed alike; a Failure on either side stands for its Status.
  bool operator==(const Status&) const = default;

 private:
  Status() = default;

  std::optional<Failure> failure_;
};

// The Status of a step that set errno: ok when `done`, else the system failure errno holds.
Status StatusFromErrno(bool done, std::string path = {});

// Drops the Status of a step whose failure changes nothing for its caller; `why` tells the reader
// of the call why that is so. Nothing is shown or logged.
inline void IgnoreFailure(const Status& /*status*/, std::string_view /*why*/) {}

// Whether `status` is the system failure with error number `error`.
inline bool IsSystemError(const Status& status, int error) {
  return !status.ok() && status.failure().kind == Failure::Kind::kSystem &&
         status.failure().error == error;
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
  // Status::Ok() when ok(), else failure().
  Status status() const { return ok() ? Status::Ok() : Status(failure()); }

 private:
  std::variant<T, Failure> state_;
};

// The words for `failure`: strerror of a system error number, or the program's own words.
std::string ReasonText(const Failure& failure);

// ReasonText after "<path>: " when the failure names its file: "/a/b.ini: Permission denied".
std::string FailureText(const Failure& failure);

}  // namespace korvisto
