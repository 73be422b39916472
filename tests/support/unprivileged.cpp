/*
 * Runs a step in a forked child that has given up root, and brings its text back through a pipe.
 * The exit status tells the parent whether the child lacked the rights to switch, failed, or
 * finished.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvisto::testing {
namespace {

// The exit status of a child that could not become the user.
constexpr int kCannotBecomeUser = 255;

void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    // write may take only part of the text, so the loop goes on from where it stopped.
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) _exit(1);
    done += static_cast<size_t>(written);
  }
}

}  // namespace

std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& step) {
  if (geteuid() != 0) return std::nullopt;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe to the child";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(pipe_fds[0]);
    // The user id goes last: without root, the groups could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(kCannotBecomeUser);
    }
    // Nothing may leave the child but by _exit: the test program would go on in it.
    try {
      WriteAll(pipe_fds[1], step());
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  // While the parent held this end open, the read loop would never see the end of the data.
  close(pipe_fds[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  // Waiting comes after reading, since a child with more text than the pipe holds blocks until it
  // is read.
  if (waitpid(child, &status, 0) != child) return "the child was lost";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeUser) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child ended with status " + std::to_string(status) + " after: " + seen;
  }
  return seen;
}

}  // namespace korvisto::testing
