// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// The parent's environment; the constructor reads it as the base that the child's variables are
// laid over.
extern char** environ;

namespace mevro::test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Clamped to zero, so a deadline that has passed gives poll a zero wait rather than a negative
// one, which poll would take as waiting forever.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

ChildProcess::ChildProcess(Options options) {
  if (options.argv.empty()) throw std::runtime_error("ChildProcess: no program");
  program_ = options.argv.front();

  // Entries without '=' are dropped. In the std::map a later duplicate key replaces an earlier
  // one, and Options.environment replaces inherited values.
  Environment env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : options.environment) env[key] = value;
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto& s : options.argv) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (options.readStdout) {
    // O_CLOEXEC keeps both ends out of other children. The dup2 onto descriptor 1 in the child
    // clears the flag on that copy only.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("ChildProcess: pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  } else if (!options.showOutput) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (!options.showOutput) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The child gets a process group of its own, so a terminal's Ctrl-C reaches only us.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Process group 0 makes the child's group id equal to its own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int error = ::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // If the parent kept its write end open, read would never see end of file after the child exits,
  // and readLine would wait out its whole timeout.
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  stdoutFd_ = pipeFds[0];
  // The read end is closed here too, because a throwing constructor means the destructor never
  // runs.
  if (error != 0) {
    if (stdoutFd_ >= 0) ::close(stdoutFd_);
    throw std::runtime_error("cannot start " + program_ + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() {
  stop();
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
}

// One deadline covers the whole call, however many reads it takes. Bytes after the first newline
// stay in pending_ for the next call; for example, reading "http 8123\nnext" returns "http 8123"
// and keeps "next".
std::optional<std::string> ChildProcess::readLine(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    const auto eol = pending_.find('\n');
    if (eol != std::string::npos) {
      std::string line = pending_.substr(0, eol);
      pending_.erase(0, eol + 1);
      return line;
    }
    if (stdoutFd_ < 0) return std::nullopt;
    pollfd p{stdoutFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, remainingMs(deadline));
    // When a signal interrupts poll, the wait is retried with the time still left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[512];
    const ssize_t n = ::read(stdoutFd_, buffer, sizeof buffer);
    // Zero means the child closed its output; a partial line left in pending_ is not returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::running() {
  if (reaped_ || pid_ <= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // ECHILD means the pid is no longer a child that can be waited for, so it also counts as ended.
  // Once reaped_ is set, waitpid is not called again.
  if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
  return !reaped_;
}

bool ChildProcess::waitForExit(milliseconds timeout) {
  // The end of a child is not an event of an fd here, so it is polled against a deadline.
  return waitUntil([this] { return !running(); }, timeout, -1, {}, milliseconds(10));
}

void ChildProcess::stop(milliseconds grace) {
  if (!running()) return;
  ::kill(pid_, SIGTERM);
  // SIGKILL cannot be caught, so the blocking waitpid after it returns.
  if (waitForExit(grace)) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  reaped_ = true;
}

bool waitUntil(const std::function<bool()>& condition, milliseconds timeout, int fd,
               const std::function<void()>& onWake, milliseconds interval) {
  // The condition is checked before every wait and once after the last one, so a condition that
  // already holds returns at once. With fd -1, poll watches no descriptor and only sleeps. Each
  // wait is capped by the time left: for example, 60 ms left with a 25 ms interval gives waits of
  // about 25, 25 and 10 ms.
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    const int left = remainingMs(deadline);
    if (left == 0) return false;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, static_cast<nfds_t>(fd >= 0 ? 1 : 0), std::min(left, static_cast<int>(interval.count())));
    if (onWake) onWake();
  }
}

}  // namespace mevro::test
