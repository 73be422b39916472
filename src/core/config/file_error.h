// The error that loading and saving configuration files raises: the one place where a failure
// is thrown rather than returned, since the window and the command line report it and go on
// from wherever the configuration was being read or written.
#pragma once

#include <stdexcept>

#include "core/platform/failure.h"

namespace korvisto {

class FileError : public std::runtime_error {
 public:
  // what() reads FailureText(failure): "<path>: <reason>".
  explicit FileError(Failure failure);
  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
};

}  // namespace korvisto
