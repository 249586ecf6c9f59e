// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While alive, the test runs as the unprivileged user "nobody" when it was started as root,
// so that file permissions stop it as they stop a user (root reads and writes anything).
// The saved user stays root, so the destructor can switch back.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>

namespace mevro::test {

class Unprivileged {
 public:
  static constexpr uid_t kNobody = 65534;

  // `owned`: a folder (with everything in it) that the unprivileged user is to own, so it
  // may create files there as in its own data folder; `rootOwned`: files in it that stay
  // root's, so that their permission bits stop the unprivileged user.
  explicit Unprivileged(const std::filesystem::path& owned,
                        std::initializer_list<std::filesystem::path> rootOwned = {}) {
    if (::geteuid() != 0) return;
    std::error_code ec;
    // A set-up that cannot hand the files over does not switch users: the test then stays
    // root, whom no permission stops, and fails on what it checks.
    bool handedOver = ::chown(owned.c_str(), kNobody, kNobody) == 0;
    for (auto it = std::filesystem::recursive_directory_iterator(owned, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      handedOver = ::lchown(it->path().c_str(), kNobody, kNobody) == 0 && handedOver;
    for (const auto& file : rootOwned)
      if (!file.empty()) handedOver = ::lchown(file.c_str(), 0, 0) == 0 && handedOver;
    switched_ = handedOver && ::setresgid(kNobody, kNobody, 0) == 0 && ::setresuid(kNobody, kNobody, 0) == 0;
  }
  ~Unprivileged() {
    if (!switched_) return;
    [[maybe_unused]] const int u = ::setresuid(0, 0, 0);
    [[maybe_unused]] const int g = ::setresgid(0, 0, 0);
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

 private:
  bool switched_ = false;
};

}  // namespace mevro::test
