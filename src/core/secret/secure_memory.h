// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passwords in memory: their buffers are wiped once they are no longer needed, and a
// process that has held one keeps its memory out of core dumps and away from other
// processes of the user.
#include <cstddef>
#include <string>

namespace mevro {

// Overwrites `size` bytes at `data` with zeros; the compiler cannot leave it out.
void secureWipe(void* data, std::size_t size) noexcept;
// Wipes the whole buffer of `text` (all of its capacity, the in-object buffer of a short
// text included) and leaves it empty.
void secureWipe(std::string& text) noexcept;

// A password is about to be held: the process becomes non-dumpable (no core dump, no
// reading of its memory through ptrace or /proc by the user's other processes). This is
// never undone: copies of a password may remain in memory freed by the toolkit and the
// C library, where no wipe reaches, for as long as the process lives.
void keepPasswordsOutOfDumps() noexcept;

// A std::string holding a password, wiped when it goes out of scope.
class WipedString {
 public:
  WipedString() = default;
  // Takes the text over; what stays behind in `text` (the in-object buffer of a short
  // text) is wiped too.
  explicit WipedString(std::string&& text) noexcept : text_(std::move(text)) { secureWipe(text); }
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  ~WipedString() { secureWipe(text_); }

  std::string& get() noexcept { return text_; }
  const std::string& get() const noexcept { return text_; }
  void clear() noexcept { secureWipe(text_); }

 private:
  std::string text_;
};

}  // namespace mevro
