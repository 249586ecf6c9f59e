// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/numbers.h"

#include <climits>

namespace mevro {

std::optional<int> parseBoundedInt(std::string_view text, int min, int max) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is consumed before the digits are counted, so "-" or " + " alone has no digits and is
  // refused.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t digits = i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The limit INT_MAX + 1 lets the magnitude of INT_MIN through before negation. It is checked
    // at each digit, so the long long never overflows.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (i == digits) return std::nullopt;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

int toIntOr(double value, int fallback) {
  // Written so that NaN fails too.
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) return fallback;
  return static_cast<int>(value);
}

}  // namespace mevro
