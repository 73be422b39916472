#include "core/content_hash.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>

#include "core/platform/file_error.h"
#include "core/platform/file_io.h"
#include "core/platform/file_primitives.h"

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

void HashFile(const std::string& path, std::string& result) {
  const DigestContext context(EVP_MD_CTX_new());
  if (!context) throw FileError(path, ENOMEM);
  Check(EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr), path);
  ReadFileInBlocks(path, [&](const char* data, size_t size) {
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

bool SameContent(const std::string& first, const std::string& second) {
  if (GetFileLength(second) <= 4) return true;
  std::string first_digest;
  HashFile(first, first_digest);
  std::string second_digest;
  HashFile(second, second_digest);
  return first_digest == second_digest;
}

}  // namespace korvisto
