/*
 * Turns a step's outcome into a Status by way of errno, and a Failure into the words that a log
 * shows, the reason alone or behind its path.
 */
#include "core/platform/failure.h"

#include <cerrno>
#include <cstring>

namespace korvisto {

Status StatusFromErrno(bool done, std::string path) {
  if (done) return Status::Ok();
  // errno is read only here, after the arguments are built, so nothing between the failed call and
  // this one may change it.
  return Failure::System(errno, std::move(path));
}

std::string ReasonText(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::kSystem:
      return std::strerror(failure.error);
    case Failure::Kind::kChangedWhileCopied:
      return "changed while copied";
    case Failure::Kind::kLinkOnTheWay:
      return "a link stands in place of a folder";
    case Failure::Kind::kLinkOfAnotherUser:
      // LinkOfAnotherUser clears a link equal to the path, so path "/a/b" with link "/a" reads
      // "/a/b: leads through /a, ...", but with link "/a/b" reads "/a/b: is a link ...".
      if (failure.link.empty()) return "is a link of another user, not followed";
      return "leads through " + failure.link + ", a link of another user, not followed";
    case Failure::Kind::kStopped:
      return "stopped";
    case Failure::Kind::kLinkOfOtherOwner:
      return "the link belongs to another user than what it leads to";
    case Failure::Kind::kChangedWhileScanned:
      return "changed while scanned";
    case Failure::Kind::kStoredNameTooLong:
      return "the name, with look-alikes for the characters that the target refuses, is longer "
             "than 255 bytes";
    case Failure::Kind::kOutsideBase:
      return "lies outside the folder that the run works in";
    case Failure::Kind::kKeptInCache:
      return "not read from the drive: the page cache keeps part of it, as another program maps "
             "or locks it or its file system lies in memory";
  }
  // Reached only by a kind without a case above.
  return {};
}

std::string FailureText(const Failure& failure) {
  return failure.path.empty() ? ReasonText(failure) : failure.path + ": " + ReasonText(failure);
}

}  // namespace korvisto
