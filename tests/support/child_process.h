// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Programs a test starts itself (an X server, a window manager, clients, a session
// bus, browsers): each is started without a shell and stopped by its own process id
// when the object goes, first asked (SIGTERM), then forced (SIGKILL) after a grace
// period. Nothing else on the machine is touched.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mevro::test {

using Environment = std::map<std::string, std::string>;

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH
    Environment environment;        // set (or replaced) on top of this process's environment
    bool showOutput = false;        // false: stdout and stderr go to /dev/null
    // When true the child's stdout is a pipe whose lines readLine() returns (for
    // programs that print where they listen: Xvfb -displayfd 1, dbus-daemon
    // --print-address).
    bool readStdout = false;
  };

  // Starts the program; throws std::runtime_error when it cannot be started.
  explicit ChildProcess(Options options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& program() const { return program_; }
  // A line of the child's stdout (without its end), waiting up to `timeout`; nullopt
  // when none came in time or the child closed its output.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // True while the process has not ended (reaps it when it has).
  bool running();
  // Waits up to `timeout` for the process to end by itself; true when it has.
  bool waitForExit(std::chrono::milliseconds timeout);
  // Stops the process: SIGTERM, and SIGKILL when it has not ended within `grace`.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string program_;
  std::string pending_;
  bool reaped_ = false;
};

// Re-checks `condition` until it holds or `timeout` passes. Between checks it waits for
// `fd` to become readable (an X connection, a pipe) or at most `interval`; `onWake`
// runs after every wait (to drain what the fd delivered). True when the condition held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout, int fd = -1,
               const std::function<void()>& onWake = {},
               std::chrono::milliseconds interval = std::chrono::milliseconds(25));

}  // namespace mevro::test
