// Why a file operation failed: an error number of the system, or a reason of the program's own
// that no error number describes. Run logs show it after the names of the files concerned.
#pragma once

#include <optional>

namespace korvisto {

struct Failure {
  enum class Kind {
    kSystem,              // `error` holds the system's error number
    kChangedWhileCopied,  // the source's length or modification time changed during its copy
    kLinkOnTheWay,        // a link stands where a folder below the target folder is expected
  };

  Kind kind = Kind::kSystem;
  int error = 0;

  static Failure System(int error) { return {Kind::kSystem, error}; }
  static Failure Own(Kind kind) { return {kind, 0}; }
  bool operator==(const Failure&) const = default;
};

// The failure that the exception being handled stands for: a FileError's error number, ENOMEM
// for std::bad_alloc; nullopt for any other exception. Only to be called inside a catch block.
std::optional<Failure> CurrentExceptionFailure();

}  // namespace korvisto
