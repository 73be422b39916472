// A file held in the page cache by a shared mapping, as another program that maps it holds it:
// a drop from the cache cannot let its pages go while this lives.
#pragma once

#include <cstddef>
#include <string>

namespace korvisto::testing {

class MappedFile {
 public:
  // Maps the first `length` bytes of `path` and reads one byte every 4 KiB, so that all its pages
  // are in the cache. ok() tells whether it worked.
  MappedFile(const std::string& path, size_t length);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool ok() const { return map_ != nullptr; }
  // The sum of the bytes read, one every 4 KiB: what the file holds there.
  int touched() const { return touched_; }

 private:
  void* map_ = nullptr;
  size_t length_;
  int touched_ = 0;
};

}  // namespace korvisto::testing
