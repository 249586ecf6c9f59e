// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test web server (link_server.py) as a child process: started on 127.0.0.1 with
// its ports read from its output, stopped by its process id when the object goes.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mevro::test {

class LinkServer {
 public:
  // log_ is built from dir_, which is declared before it and so already exists.
  LinkServer() : log_(dir_ / "requests.log") {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe");
    // The child takes the in pipe's read end as stdin and the out pipe's write end as stdout, then
    // runs link_server.py with the log path as its argument. Exit code 127 marks a failed exec.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      const std::string log = log_.string();
      ::execlp("python3", "python3", MEVRO_LINK_SERVER, log.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent keeps only the write end of the child's stdin, which the destructor closes.
    stdin_ = in[1];
    // Four lines, each "name value", within a generous deadline.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads until four newlines have arrived, the child closes its output, or 30 s pass. Each poll
    // waits only for the time left on that one deadline.
    while (count(text, '\n') < 4) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{out[0], POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[512];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    std::istringstream lines(text);
    std::string name, value;
    // Reads whitespace-separated name/value pairs. Unknown names are ignored, and a port that is
    // never reported stays 0.
    while (lines >> name >> value) {
      if (name == "http") httpPort = std::stoi(value);
      if (name == "tls") tlsPort = std::stoi(value);
      if (name == "refused") refusedPort = std::stoi(value);
      if (name == "cert") certificate = value;
    }
    // A missing cert line does not fail start-up, but any zero port does, with the output read so
    // far in the message.
    if (!httpPort || !tlsPort || !refusedPort) throw std::runtime_error("the test web server did not start: " + text);
  }

  ~LinkServer() {
    ::close(stdin_);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
  std::string tls(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tlsPort) + path; }
  std::string refused() const { return "http://127.0.0.1:" + std::to_string(refusedPort) + "/"; }

  // The requests it has answered so far: "METHOD PATH\tuser-agent\tcookie" lines, and
  // "inside N" for each request that reached /gate.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    // The log is read afresh on each call; a log not yet written yields an empty list.
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  int httpPort = 0;
  int tlsPort = 0;
  int refusedPort = 0;
  std::string certificate;

 private:
  static std::size_t count(const std::string& s, char c) {
    std::size_t n = 0;
    for (char x : s) n += x == c;
    return n;
  }

  TempDir dir_{"mevro-link-server"};
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int stdin_ = -1;
};

}  // namespace mevro::test
