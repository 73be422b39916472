#include "support/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvisto::testing {

MappedFile::MappedFile(const std::string& path, size_t length) : length_(length) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  map_ = map;
  // One byte every 4 KiB reaches every page, whatever the page size.
  for (size_t i = 0; i < length; i += 4096) {
    touched_ += static_cast<const volatile char*>(map_)[i];
  }
}

MappedFile::~MappedFile() {
  if (map_ != nullptr) munmap(map_, length_);
}

}  // namespace korvisto::testing
