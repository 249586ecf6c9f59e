// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While alive, writes past `bytes` in any file fail (EFBIG) the way a full disk makes
// them fail — for root too, whom read-only permissions do not stop.
#include <sys/resource.h>

#include <csignal>

namespace mevro::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace mevro::test
