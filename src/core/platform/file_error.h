// The error that file operations raise where a failure must not pass unnoticed.
#pragma once

#include <stdexcept>
#include <string>

namespace korvisto {

class FileError : public std::runtime_error {
 public:
  // what() reads "<path>: <strerror(error_number)>".
  FileError(std::string path, int error_number);
  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string path_;
  int error_number_;
};

}  // namespace korvisto
