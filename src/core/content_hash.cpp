#include "core/content_hash.h"

#include <openssl/evp.h>

#include <cerrno>
#include <exception>
#include <future>
#include <memory>

#include "core/platform/file_error.h"
#include "core/platform/file_io.h"
#include "core/platform/file_primitives.h"

namespace korvisto {
namespace {

// From this length on the two files of a content check are digested on two threads; below it,
// starting a thread costs more than it saves.
constexpr int64_t kParallelHashLength = 1 << 20;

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
  const int64_t length = GetFileLength(second);
  if (length <= 4) return true;
  const auto digest_of = [](const std::string& path) {
    std::string digest;
    HashFile(path, digest);
    return digest;
  };
  if (length < kParallelHashLength) return digest_of(first) == digest_of(second);
  // Two large files are read and digested side by side; the first file's failure is the one
  // reported, as when they are digested one after the other.
  std::future<std::string> first_digest = std::async(std::launch::async, digest_of, first);
  std::string second_digest;
  std::exception_ptr second_failure;
  try {
    second_digest = digest_of(second);
  } catch (...) {
    second_failure = std::current_exception();
  }
  const std::string first_result = first_digest.get();
  if (second_failure) std::rethrow_exception(second_failure);
  return first_result == second_digest;
}

}  // namespace korvisto
