#include "core/platform/failure.h"

#include <cerrno>
#include <new>

#include "core/platform/file_error.h"

namespace korvisto {

std::optional<Failure> CurrentExceptionFailure() {
  try {
    throw;
  } catch (const FileError& error) {
    return Failure::System(error.error_number());
  } catch (const std::bad_alloc&) {
    return Failure::System(ENOMEM);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace korvisto
