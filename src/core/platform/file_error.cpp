/*
 * Composes the message while the path is still intact; only afterwards is it moved into the
 * member.
 */
#include "core/platform/file_error.h"

#include <cstring>

namespace korvisto {

FileError::FileError(std::string path, int error_number)
    : std::runtime_error(path + ": " + std::strerror(error_number)),
      path_(std::move(path)),
      error_number_(error_number) {}

}  // namespace korvisto
