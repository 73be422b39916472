// Checks of a Status or Result that tell, when they fail, which failure came instead.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "core/platform/failure.h"

namespace korvisto {

// Success when the step was done; else the failure's text.
inline ::testing::AssertionResult Done(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << FailureText(status.failure());
}

template <typename T>
::testing::AssertionResult Done(const Result<T>& result) {
  return Done(result.status());
}

// The system error number of a failed step; 0 when it was done, -1 for a failure of the
// program's own.
inline int ErrorOf(const Status& status) {
  if (status.ok()) return 0;
  return status.failure().kind == Failure::Kind::kSystem ? status.failure().error : -1;
}

template <typename T>
int ErrorOf(const Result<T>& result) {
  return ErrorOf(result.status());
}

// So that a failed comparison shows the failure, not its bytes.
inline void PrintTo(const Failure& failure, std::ostream* out) { *out << FailureText(failure); }
inline void PrintTo(const Status& status, std::ostream* out) {
  *out << (status.ok() ? "ok" : FailureText(status.failure()));
}

}  // namespace korvisto
