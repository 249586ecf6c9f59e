// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "core/storage/line_file.h"

namespace mevro {

namespace {

// The holder's name, when the process that wrote it still runs: a name left by a program
// that was killed (or a taker that has not written its own yet) reads as unknown.
std::string readHolder(int fd) {
  char buf[128];
  const ssize_t n = pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return {};
  std::string text(buf, static_cast<std::size_t>(n));
  const auto end = text.find_first_of(" \r\n");
  std::string name = text.substr(0, end);
  if (end != std::string::npos && text[end] == ' ') {
    const std::string pid = text.substr(end + 1, text.find_first_of("\r\n", end + 1) - end - 1);
    if (!pid.empty() && pid.size() <= 10 && pid.find_first_not_of("0123456789") == std::string::npos) {
      const long long number = std::stoll(pid);
      if (number > 0 && (number > INT_MAX || (::kill(static_cast<pid_t>(number), 0) != 0 && errno == ESRCH))) return {};
    }
  }
  return name;
}

void writeHolder(int fd, std::string_view holder) {
  // The lock is ours, so no other writer touches the file now. A failure only loses the
  // name shown to a refused writer, never the lock itself.
  // The name goes over whatever is there and the rest is cut after, so a reader never
  // finds the file emptied by this writer.
  const std::string text = std::string(holder) + " " + std::to_string(getpid()) + "\n";
  if (pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
    [[maybe_unused]] const int rc = ftruncate(fd, static_cast<off_t>(text.size()));
  }
}

}  // namespace

std::string windowOpenMessage(const std::filesystem::path& folder) {
  return busyMessage(LanguageTable{}, kLockHolderWindow, folder);
}

std::string busyMessage(const LanguageTable& language, std::string_view holder, const std::filesystem::path& folder) {
  const Text text = holder == kLockHolderCli      ? Text::FolderBusyCli
                    : holder == kLockHolderWindow ? Text::FolderOpenInWindow
                                                  : Text::FolderBusyOther;
  return textWith(language, text, {displayPath(folder)});
}

FolderLock FolderLock::tryAcquire(const std::filesystem::path& folder, std::string_view holder) {
  FolderLock lock;
  const auto path = folder / std::string(kLockFileName);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.message_ = "Cannot lock the data folder " + displayPath(folder) + ": " + std::strerror(errno);
    return lock;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.state_ = State::Busy;
      lock.holder_ = readHolder(fd);
      lock.message_ = busyMessage(LanguageTable{}, lock.holder_, folder);
    } else {
      lock.message_ = "Cannot lock the data folder " + displayPath(folder) + ": " + std::strerror(err);
    }
    ::close(fd);
    return lock;
  }
  writeHolder(fd, holder);
  lock.fd_ = fd;
  lock.state_ = State::Held;
  return lock;
}

FolderLock FolderLock::acquire(const std::filesystem::path& folder, std::string_view holder,
                               std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    FolderLock lock = tryAcquire(folder, holder);
    if (lock.state() != State::Busy || lock.holder() == kLockHolderWindow) return lock;
    if (std::chrono::steady_clock::now() >= deadline) return lock;
    // Polled: flock cannot wait with a deadline, and a writer holds the lock briefly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), state_(other.state_), holder_(std::move(other.holder_)), message_(std::move(other.message_)) {
  other.fd_ = -1;
  other.state_ = State::Released;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    state_ = other.state_;
    holder_ = std::move(other.holder_);
    message_ = std::move(other.message_);
    other.fd_ = -1;
    other.state_ = State::Released;
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (fd_ >= 0) {
    // Leave the holder name behind empty so that a stale name never misleads.
    [[maybe_unused]] const int rc = ftruncate(fd_, 0);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
  if (state_ == State::Held) state_ = State::Released;
}

}  // namespace mevro
