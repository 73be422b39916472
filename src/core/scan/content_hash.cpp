#include "core/scan/content_hash.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/platform/file_error.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// A failing digest call is reported like a read error of the file being hashed.
void Check(int ok, const std::string& path) {
  if (ok != 1) throw FileError(path, EIO);
}

}  // namespace

void HashFile(const std::string& path, std::string& result, const std::atomic<bool>* stop) {
  const DigestContext context(EVP_MD_CTX_new());
  if (!context) throw FileError(path, ENOMEM);
  Check(EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr), path);
  ReadFileInBlocks(path, [&](const char* data, size_t size) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw DigestStopped();
    Check(EVP_DigestUpdate(context.get(), data, size), path);
  });
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(context.get(), digest, &length), path);

  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned int i = 0; i < length; ++i) {
    result += kHex[digest[i] >> 4];
    result += kHex[digest[i] & 0x0F];
  }
}

int64_t ContentCheckLength(const std::string& second) {
  const std::optional<FileStat> stat = StatEntry(second, Links::kNoFollow);
  if (stat) return stat->size;
  if (errno == ENOENT || errno == ENOTDIR) return 0;
  throw FileError(second, errno);
}

bool SameContent(const std::string& first, const std::string& second) {
  const int64_t length = ContentCheckLength(second);
  if (length <= 4) return true;
  const auto digest_of = [](const std::string& path) {
    std::string digest;
    HashFile(path, digest);
    return digest;
  };
  const std::string first_digest = digest_of(first);
  return first_digest == digest_of(second);
}

}  // namespace korvisto
