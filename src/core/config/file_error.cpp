/*
 * Reads the failure for what() before failure_ takes it over.
 */
#include "core/config/file_error.h"

#include <utility>

namespace korvisto {

FileError::FileError(Failure failure)
    : std::runtime_error(FailureText(failure)), failure_(std::move(failure)) {}

}  // namespace korvisto
