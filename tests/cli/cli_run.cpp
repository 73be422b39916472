/*
 * Starts korvisto-cli as a child process, over pipes or on a pseudo-terminal, and gathers its
 * output and exit status in a CliResult. Both ways build the argument and environment arrays
 * first, start the child, read until its output ends and wait for it after that; waiting first
 * could hang, as a child blocked on a full pipe would never exit. The callbacks run between two
 * reads on the caller's thread, so a slow one holds up the reading. A start that fails leaves the
 * status at -1 and the reason in `err`.
 */
#include "cli/cli_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace korvisto::testing {

namespace {

// Strings for execve: the program's arguments or its environment, ending in a null pointer.
class CStrings {
 public:
  // The pointers lead into strings_, so they are taken after the move and strings_ must not change
  // later. A copied object would still point into its source.
  explicit CStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& entry : strings_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  // The array is valid only while this object lives, so callers keep it in a local variable until
  // the child is started.
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Names found in `env` are dropped from the inherited entries and then added again if they have a
// value. With HOME set to /x, the inherited HOME=/root goes and HOME=/x comes; with nullopt it
// just goes.
CStrings Environ(const Environment& env) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return CStrings(std::move(environment));
}

// `launcher`, then korvisto-cli and `args`.
CStrings Arguments(const std::vector<std::string>& args,
                   const std::vector<std::string>& launcher = {}) {
  std::vector<std::string> argv = launcher;
  argv.push_back(KORVISTO_CLI);
  argv.insert(argv.end(), args.begin(), args.end());
  return CStrings(std::move(argv));
}

// Reads the child's standard output from `out_fd` and its error from `err_fd` into `result` until
// both are closed, calling `while_running` each time more came; closes both.
void ReadAsItComes(pid_t pid, int out_fd, int err_fd, const WhileRunning& while_running,
                   CliResult& result) {
  pollfd open[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* const texts[2] = {&result.out, &result.err};
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    if (poll(open, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe reports POLLHUP, which also makes revents nonzero, so the read below still
      // runs and returns 0.
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(open[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        close(open[i].fd);
        open[i].fd = -1;  // poll passes over negative descriptors
        continue;
      }
      texts[i]->append(buffer, static_cast<size_t>(got));
      if (while_running) while_running(pid, result);
    }
  }
  // Closes what is still open when poll failed and the loop was left early.
  for (const pollfd& stream : open) {
    if (stream.fd >= 0) close(stream.fd);
  }
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const Environment& env,
                 const WhileRunning& while_running, const std::string& folder,
                 const std::vector<std::string>& launcher) {
  CStrings envp = Environ(env);
  CStrings argv = Arguments(args, launcher);

  CliResult result;
  // [0]: standard output, [1]: standard error; each the read and the write end of a pipe.
  int pipes[2][2];
  // O_CLOEXEC keeps the original pipe ends out of the started program; the copies made by dup2 as
  // 1 and 2 do not carry the flag.
  if (pipe2(pipes[0], O_CLOEXEC) != 0 || pipe2(pipes[1], O_CLOEXEC) != 0) {
    result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[0][1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 2);
  // The change of folder happens in the child before the program is started, so the test's own
  // working folder stays as it is.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv.get()[0], &actions, nullptr, argv.get(), envp.get());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or the reads would never see the end of the output.
  for (auto& ends : pipes) close(ends[1]);
  if (spawned != 0) {
    for (auto& ends : pipes) close(ends[0]);
    result.err = std::string("cannot start korvisto-cli: ") + std::strerror(spawned);
    return result;
  }
  if (while_running) while_running(pid, result);
  ReadAsItComes(pid, pipes[0][0], pipes[1][0], while_running, result);
  int wait_status = 0;
  // `while_running` must not reap the child itself: this call would then fail and leave
  // wait_status at 0, which reads as exit status 0.
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  return result;
}

void TerminalView::Type(const std::string& keys) const {
  const ssize_t written = write(keyboard, keys.data(), keys.size());
  EXPECT_EQ(written, static_cast<ssize_t>(keys.size())) << "cannot type " << keys;
}

CliResult RunCliInTerminal(const std::vector<std::string>& args, const Environment& env,
                           const std::string& typed,
                           const std::function<void(const TerminalView&)>& on_output,
                           unsigned short columns) {
  CStrings envp = Environ(env);
  CStrings argv = Arguments(args);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  int terminal = -1;
  CliResult result;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) {
    result.err = std::string("cannot open a terminal: ") + std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    execve(argv.get()[0], argv.get(), envp.get());
    // _exit skips the exit handlers and stream buffers that the forked child shares with the test.
    _exit(127);
  }
  if (!typed.empty()) {
    const ssize_t written = write(terminal, typed.data(), typed.size());
    if (written != static_cast<ssize_t>(typed.size())) result.err = "cannot type the input";
  }
  // The terminal reports EIO once the program and all its descendants have closed it.
  char buffer[4096];
  // `shown` refers to result.out itself, so it is valid only during the call.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
    result.out.append(buffer, static_cast<size_t>(got));
    if (on_output) on_output({.pid = pid, .shown = result.out, .keyboard = terminal});
  }
  close(terminal);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  return result;
}

}  // namespace korvisto::testing
