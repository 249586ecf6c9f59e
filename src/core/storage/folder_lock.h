// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The advisory lock on a data folder. The running window holds it for its whole run and
// every command-line operation that writes takes it for its own duration, so the two
// never write the same folder at once. Reading needs no lock: every write replaces a
// file whole (safe_write.h), so a reader sees the old file or the new one.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/language.h"

namespace mevro {

// Who holds the lock, written into the lock file so that a refused writer can say why.
inline constexpr std::string_view kLockHolderWindow = "window";
inline constexpr std::string_view kLockHolderCli = "mevro-cli";

// Name of the lock file inside the data folder. It is never deleted: removing a lock
// file that another process has open would let a third process lock a new one.
inline constexpr std::string_view kLockFileName = ".mevro.lock";

class FolderLock {
 public:
  enum class State { Held, Busy, Failed, Released };

  // Tries once, without waiting, to take the lock of `folder` for `holder`.
  // Held: this object owns the lock until it is destroyed or released.
  // Busy: another process holds it; message() says who.
  // Failed: the lock file could not be opened or locked; message() says why.
  static FolderLock tryAcquire(const std::filesystem::path& folder, std::string_view holder);
  // Takes the lock, waiting up to `wait` while another command-line writer holds it (or a
  // holder that has not written its name yet). The window is never waited for: while it
  // holds the lock the answer is Busy at once.
  static FolderLock acquire(const std::filesystem::path& folder, std::string_view holder,
                            std::chrono::milliseconds wait);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // The holder named by the lock file when Busy; empty while the holder has not written its
  // name yet (it does so right after taking the lock) or for an unknown program.
  const std::string& holder() const { return holder_; }
  // UTF-8 message for Busy and Failed; empty when held.
  const std::string& message() const { return message_; }

  void release();

 private:
  FolderLock() = default;
  int fd_ = -1;
  State state_ = State::Failed;
  std::string holder_;
  std::string message_;
};

// The message of a refused writer while the window is open on `folder`.
std::string windowOpenMessage(const std::filesystem::path& folder);
// The message of a refused opener of `folder`, by the lock's `holder`, in `language`
// (FolderLock::message() is this message in English).
std::string busyMessage(const LanguageTable& language, std::string_view holder, const std::filesystem::path& folder);

}  // namespace mevro
