/*
 * Checks how the outcome of a step is carried: a Status is ok or holds one Failure, and a Result
 * holds a value or a Failure. The static assertions fix at compile time which conversions exist;
 * the tests then check what a conversion keeps, how statuses compare and how errno turns into a
 * failure. The last test covers the helpers Done and ErrorOf, which the fault injection tests use
 * to judge a write or a copy.
 */
#include "core/platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <type_traits>

#include "support/status_check.h"

namespace korvisto {
namespace {

// A Status is read only through ok(): any `if (status)` fails to compile, and the ok value is
// made by name.
static_assert(!std::is_constructible_v<bool, Status>, "Status has no conversion to bool");
static_assert(!std::is_default_constructible_v<Status>, "the ok Status is made by Status::Ok()");
// The tests below rely on this conversion wherever a Failure initializes a Status, as in the
// tables of cases.
static_assert(std::is_convertible_v<Failure, Status>, "a step returns its Failure as its Status");

TEST(StatusTest, OkHoldsNoFailure) {
  const Status status = Status::Ok();
  EXPECT_TRUE(status.ok());
  // Asking an ok status for its failure throws, so the tests that read failure() first make sure
  // that ok() is false.
  EXPECT_THROW((void)status.failure(), std::bad_optional_access);
}

TEST(StatusTest, AFailureMakesAFailedStatusThatKeepsIt) {
  const Failure failures[] = {Failure::System(EACCES, "/a/b.ini"),
                              Failure::Own(Failure::Kind::kChangedWhileCopied),
                              Failure::LinkOfAnotherUser("/a/b", "/a")};
  for (const Failure& failure : failures) {
    SCOPED_TRACE(FailureText(failure));
    const Status status = failure;
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.failure(), failure);
  }
}

TEST(StatusTest, EqualWhenBothAreOkOrBothFailedAlike) {
  const Status eacces = Failure::System(EACCES, "/a");
  const struct {
    const char* name;
    Status other;
    bool equal;
  } cases[] = {
      {"the same failure", Failure::System(EACCES, "/a"), true},
      {"another error number", Failure::System(EIO, "/a"), false},
      {"another file", Failure::System(EACCES, "/b"), false},
      {"a failure of the program's own", Failure::Own(Failure::Kind::kStopped), false},
      {"ok", Status::Ok(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eacces == c.other, c.equal);
    // Compared both ways round, so that equality can't depend on which side is the ok or the
    // failed one.
    EXPECT_EQ(c.other == eacces, c.equal);
  }
  EXPECT_TRUE(Status::Ok() == Status::Ok());
  EXPECT_TRUE(eacces == Failure::System(EACCES, "/a"));
}

TEST(StatusTest, FromErrnoIsOkWhenDoneElseTheSystemFailureErrnoHolds) {
  // Set before both calls: the first shows that a step that was done is ok even with an old error
  // number in errno, the second that ENOSPC is picked up. Nothing that may change errno can go
  // between them.
  errno = ENOSPC;
  EXPECT_TRUE(StatusFromErrno(true, "/t").ok());
  const Status failed = StatusFromErrno(false, "/t");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.failure(), Failure::System(ENOSPC, "/t"));
}

TEST(StatusTest, IsSystemErrorOnlyForThatSystemErrorNumber) {
  const struct {
    const char* name;
    Status status;
    bool is_enoent;
  } cases[] = {
      {"ok", Status::Ok(), false},
      {"ENOENT", Failure::System(ENOENT), true},
      {"EACCES", Failure::System(EACCES), false},
      {"own failure", Failure::Own(Failure::Kind::kStopped), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSystemError(c.status, ENOENT), c.is_enoent);
  }
}

TEST(StatusTest, AResultTellsItsStatus) {
  const Result<int> value = 7;
  EXPECT_TRUE(value.status().ok());
  const Result<int> none = Failure::System(EIO, "/x");
  ASSERT_FALSE(none.status().ok());
  EXPECT_EQ(none.status().failure(), Failure::System(EIO, "/x"));
}

TEST(StatusTest, ChecksNameTheFailureThatCameInstead) {
  EXPECT_TRUE(Done(Status::Ok()));
  EXPECT_EQ(ErrorOf(Status::Ok()), 0);
  const Status failed = Failure::System(EACCES, "/a/b.ini");
  const ::testing::AssertionResult done = Done(failed);
  EXPECT_FALSE(done);
  EXPECT_STREQ(done.message(), "failed: /a/b.ini: Permission denied");
  EXPECT_EQ(ErrorOf(failed), EACCES);
  // A failure without a system error number gives -1, which keeps it apart from 0 for ok and from
  // errno values, which are positive.
  EXPECT_EQ(ErrorOf(Status(Failure::Own(Failure::Kind::kStopped))), -1);
}

}  // namespace
}  // namespace korvisto
