/*
 * Checks the SHA-1 digest that HashFile gives for a file and the verdict of SameContent on a pair
 * of files. Digests are compared with well-known values and with OpenSSL's own result over the
 * same bytes in memory. Failures have to carry the error number and the path, or the kind kStopped
 * after a stop.
 */
#include "core/scan/content_hash.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#include "support/fault_os.h"
#include "support/status_check.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Bytes that differ from block to block, so a skipped or repeated block changes the digest.
std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  // i * 31 alone repeats every 256 bytes; i >> 13 adds one for each further 8192 bytes. Byte 0 is
  // thus 0 and byte 8192 is 1, and the 8 KiB blocks repeat only after 2 MiB, more than any size
  // used here.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 13));
  return bytes;
}

// The bytes that 40 hexadecimal characters with upper-case letters stand for; fails the test
// on any other text.
std::string ParseUpperHex(const std::string& text) {
  EXPECT_EQ(text.size(), 40u) << text;
  const auto value = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    ADD_FAILURE() << "not an upper-case hex digit: " << c << " in " << text;
    return 0;
  };
  std::string bytes;
  // The length check above does not end the function, so the bound i + 1 leaves out an odd last
  // character instead of pairing it with nothing.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    // Two digits make one byte: "DA" gives 13 * 16 + 10 = 218.
    bytes += static_cast<char>(value(text[i]) * 16 + value(text[i + 1]));
  }
  return bytes;
}

TEST(ContentHashTest, AppendsKnownDigests) {
  TempDir dir;
  WriteFile(dir / "empty", "");
  WriteFile(dir / "abc", "abc");
  ASSERT_EQ(symlink("abc", (dir / "link").c_str()), 0);
  struct Case {
    const char* name;
    const char* digest;
  };
  const Case cases[] = {
      {"empty", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"link", "A9993E364706816ABA3E25717850C26C9CD0D89D"},  // the target's content
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HashFile(dir / c.name).value(), c.digest);
  }
}

TEST(ContentHashTest, HashesEveryByteOfFileLargerThanOneBlock) {
  TempDir dir;
  // One full mebibyte and a tail of 3 bytes, so a last read that fills only part of a buffer is
  // covered too.
  const std::string content = PatternBytes(1024 * 1024 + 3);
  WriteFile(dir / "large", content);
  unsigned char expected[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(content.data()), content.size(), expected);

  EXPECT_EQ(ParseUpperHex(HashFile(dir / "large").value()),
            std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(ContentHashTest, MissingFileFailsWithPathAndErrno) {
  TempDir dir;
  const Result<std::string> digest = HashFile(dir / "missing");
  ASSERT_FALSE(digest);
  EXPECT_EQ(digest.failure(), Failure::System(ENOENT, dir / "missing"));
}

TEST(ContentHashTest, StopGivesUpTheDigest) {
  TempDir dir;
  WriteFile(dir / "file", "content");
  // Set before the call, so the result must be kStopped although the file is short and readable.
  const std::atomic<bool> stop = true;
  const Result<std::string> digest = HashFile(dir / "file", &stop);
  ASSERT_FALSE(digest);
  EXPECT_EQ(digest.failure().kind, Failure::Kind::kStopped);
}

TEST(ContentHashTest, SameContent) {
  enum Outcome { kSame, kDifferent, kFails };
  // A second file of at most 4 bytes, or none at all, counts as the same without a look at the
  // first, even if that does not exist. From 5 bytes on both are compared, and a first file that
  // is not there then fails with ENOENT.
  struct Case {
    const char* name;
    std::optional<std::string> first;  // nullopt: the file does not exist
    std::optional<std::string> second;
    Outcome expected;
  };
  // Exactly 1 MiB, so the added "x" or "y" is the first byte after it and alone decides the
  // result.
  const std::string large = PatternBytes(1024 * 1024);
  const Case cases[] = {
      {"equal 5 bytes", "hello", "hello", kSame},
      {"5 bytes, one differs", "hello", "hellO", kDifferent},
      {"lengths differ, both over 4", "hello", "hello!", kDifferent},
      {"second of 4 bytes is not compared", large, "abcd", kSame},
      {"second missing", "0123456789", std::nullopt, kSame},
      {"short second reads nothing, not even a missing first", std::nullopt, "abcd", kSame},
      {"first missing", std::nullopt, "0123456789", kFails},
      {"equal large files", large + "x", large + "x", kSame},
      {"large files differing in the last byte", large + "x", large + "y", kDifferent},
      {"first missing, large second", std::nullopt, large, kFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no file of an earlier case stands where one should be absent.
    TempDir dir;
    if (c.first) WriteFile(dir / "first", *c.first);
    if (c.second) WriteFile(dir / "second", *c.second);
    const Result<bool> same = SameContent(dir / "first", dir / "second");
    if (c.expected == kFails) {
      EXPECT_EQ(ErrorOf(same), ENOENT);
    } else {
      EXPECT_EQ(same.value(), c.expected == kSame);
    }
  }
}

// A second file that cannot even be looked at is not taken for a missing or short one: the
// check fails with the reason instead of passing the pair over.
TEST(ContentHashTest, SameContentFailsWhenTheSecondCannotBeLookedAt) {
  for (const int error : {EACCES, EIO}) {
    SCOPED_TRACE(error);
    TempDir dir;
    WriteFile(dir / "first", "0123456789");
    // Equal to the first file and longer than 4 bytes: without the fault the pair would pass as
    // the same.
    WriteFile(dir / "second", "0123456789");
    testing::FaultOs os;
    os.FailNth(testing::OsCall::kStat, 1, error, dir / "second");
    const ScopedOs installed(os);
    const Result<bool> same = SameContent(dir / "first", dir / "second");
    ASSERT_FALSE(same);
    EXPECT_EQ(same.failure(), Failure::System(error, dir / "second"));
  }
}

}  // namespace
}  // namespace korvisto
