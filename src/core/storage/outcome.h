// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result of a core operation: success, or the message (UTF-8) to show the user.
#include <string>
#include <utility>

namespace mevro {

struct Outcome {
  bool ok = true;
  std::string message;

  static Outcome success() { return {}; }
  static Outcome failure(std::string text) { return {false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace mevro
