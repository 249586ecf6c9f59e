// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/leased_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace mevro {

namespace {

// The files under lease, and the thread that copies one when its lease is broken. The
// kernel announces a break with SIGIO; the handler only wakes the thread through a pipe.
// Never destroyed: the thread may still run while the program ends.
struct LeaseWatcher {
  std::mutex mutex;
  std::vector<LeasedFile*> files;
  int wakeRead = -1;
  bool ready = false;
};

// The pipe's write end, for the signal handler.
int g_wakeWrite = -1;

void onLeaseBreak(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(g_wakeWrite, &byte, 1);
  errno = saved;
}

void watch(LeaseWatcher* watcher) {
  char bytes[64];
  for (;;) {
    const ssize_t n = ::read(watcher->wakeRead, bytes, sizeof bytes);
    if (n < 0 && errno != EINTR) return;
    const std::lock_guard lock(watcher->mutex);
    for (LeasedFile* file : watcher->files) file->copyIfWanted();
  }
}

LeaseWatcher& leaseWatcher() {
  static LeaseWatcher* const watcher = [] {
    auto* w = new LeaseWatcher;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return w;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    w->wakeRead = fds[0];
    g_wakeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = onLeaseBreak;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGIO, &action, nullptr) != 0) return w;
    std::thread(watch, w).detach();
    w->ready = true;
    return w;
  }();
  return *watcher;
}

}  // namespace

std::unique_ptr<LeasedFile> LeasedFile::map(int fd, std::size_t size) {
  if (size == 0) return nullptr;
  LeaseWatcher& watcher = leaseWatcher();
  if (!watcher.ready) return nullptr;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  auto refuse = [own](bool leased) -> std::unique_ptr<LeasedFile> {
    if (leased) ::fcntl(own, F_SETLEASE, F_UNLCK);
    ::close(own);
    return nullptr;
  };
  if (::fcntl(own, F_SETLEASE, F_RDLCK) != 0) return refuse(false);
  // Under the lease the size can no longer change; it must still be the one the caller saw.
  struct stat st {};
  if (::fstat(own, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != size)
    return refuse(true);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t mapped = (size + page - 1) / page * page;
  void* at = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, own, 0);
  if (at == MAP_FAILED) return refuse(true);
  std::unique_ptr<LeasedFile> file(new LeasedFile(own, at, size, mapped));
  const std::lock_guard lock(watcher.mutex);
  watcher.files.push_back(file.get());
  return file;
}

LeasedFile::~LeasedFile() {
  LeaseWatcher& watcher = leaseWatcher();
  const std::lock_guard lock(watcher.mutex);
  watcher.files.erase(std::remove(watcher.files.begin(), watcher.files.end(), this), watcher.files.end());
  ::munmap(address_, mapped_);
  if (fd_ >= 0) {
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    ::close(fd_);
  }
}

bool LeasedFile::stillMapped() const {
  const std::lock_guard lock(leaseWatcher().mutex);
  return fd_ >= 0;
}

void LeasedFile::copyIfWanted() {
  // A lease being broken reads as the type it is going to (none).
  if (fd_ < 0 || ::fcntl(fd_, F_GETLEASE) == F_RDLCK) return;
  // The other program waits in its open or truncate until the lease is given back, so the
  // pages still hold the file as it was when it was mapped.
  void* copy = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return;  // the kernel ends the lease itself after its break time
  std::memcpy(copy, address_, size_);
  // The copy takes the mapping's place in one step: a read meanwhile sees the same bytes.
  if (::mremap(copy, mapped_, mapped_, MREMAP_MAYMOVE | MREMAP_FIXED, address_) == MAP_FAILED) {
    ::munmap(copy, mapped_);
    return;
  }
  ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace mevro
