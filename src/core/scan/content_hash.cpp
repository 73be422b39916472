/*
 * Compares files by their SHA-1 digests, after a cheap look at the length of the second.
 * SameContent gets that length through ContentCheckLength and ContentCheckEntry, and only when it
 * is large enough runs HashFile on the first file, then on the second. Failures are handed up as
 * results, and the one thing shared between calls is the digest method that Sha1 looks up.
 */
#include "core/scan/content_hash.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/platform/file_io.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// SHA-1 as the default provider implements it, looked up once: EVP_sha1() looks it up again,
// under a lock, at every start of a digest.
const EVP_MD* Sha1() {
  // A static local is initialized once even when several threads arrive together. A failed lookup
  // is remembered too, and then each call falls back to EVP_sha1().
  static const EVP_MD* const kFetched = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return kFetched != nullptr ? kFetched : EVP_sha1();
}

}  // namespace

Result<std::string> HashFile(const std::string& path, const std::atomic<bool>* stop,
                             ReadFrom from) {
  // A failing digest call is reported like a read error of the file being hashed.
  const Failure digest_failed = Failure::System(EIO, path);
  const DigestContext context(EVP_MD_CTX_new());
  if (!context) return Failure::System(ENOMEM, path);
  if (EVP_DigestInit_ex(context.get(), Sha1(), nullptr) != 1) return digest_failed;
  bool digested = true;
  const Status read = ReadFileInBlocks(
      path,
      [&](const char* data, size_t size) {
        // A stop leaves `digested` true, so it comes out below through the read's status and not
        // as a digest failure.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
        digested = EVP_DigestUpdate(context.get(), data, size) == 1;
        return digested;
      },
      from);
  // Checked before the read's status, because a failed digest call also ends the read early, and
  // its own error would be hidden.
  if (!digested) return digest_failed;
  if (!read.ok()) return read.failure();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return digest_failed;

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(2 * length);
  // High half first: the byte 0x3F becomes "3F". SHA-1's 20 bytes give 40 characters.
  for (unsigned int i = 0; i < length; ++i) {
    result += kHex[digest[i] >> 4];
    result += kHex[digest[i] & 0x0F];
  }
  return result;
}

Result<std::optional<FileStat>> ContentCheckEntry(const std::string& second) {
  Result<std::optional<FileStat>> stat = StatEntryTelling(second, Links::kNoFollow);
  // Keeps the error number but names `second` as the file that failed.
  if (!stat) return Failure::System(stat.failure().error, second);
  return stat;
}

Result<int64_t> ContentCheckLength(const std::string& second) {
  const Result<std::optional<FileStat>> stat = ContentCheckEntry(second);
  if (!stat) return stat.failure();
  // A missing file counts as length 0, which ContentCheckReads turns down, so SameContent returns
  // true for it.
  return *stat ? (*stat)->size : int64_t{0};
}

Result<bool> SameContent(const std::string& first, const std::string& second,
                         ReadFrom second_from) {
  const Result<int64_t> length = ContentCheckLength(second);
  if (!length) return length.failure();
  // A length of 4 ends here with true, 5 goes on to the digests. The first file's length is not
  // looked at.
  if (!ContentCheckReads(*length)) return true;
  const Result<std::string> first_digest = HashFile(first);
  if (!first_digest) return first_digest.failure();
  const Result<std::string> second_digest = HashFile(second, nullptr, second_from);
  if (!second_digest) return second_digest.failure();
  return *first_digest == *second_digest;
}

}  // namespace korvisto
