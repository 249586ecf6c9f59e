// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/keystream.h"

#include <bit>

namespace mevro {
namespace {
constexpr std::uint32_t kMultiplier = 0x43FD43FDu;
constexpr std::uint32_t kIncrement = 0xC39EC3u;
constexpr std::uint32_t kMask = 0xFFFFFFu;
}  // namespace

// The state holds 24 bits, so the value lies in [0, 1).
float KeystreamGenerator::value() const {
  // 24 bits fit a single's mantissa exactly, so the division is exact.
  return static_cast<float>(state_) / 16777216.0f;
}

float KeystreamGenerator::next() {
  // Unsigned multiplication wraps, and the mask keeps the low 24 bits, which depend only on the
  // low 24 bits of the state.
  state_ = (state_ * kMultiplier + kIncrement) & kMask;
  return value();
}

float KeystreamGenerator::next(float x) {
  if (x < 0.0f) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    // The argument's bit pattern plus its top byte, cut to 24 bits, becomes the new state.
    state_ = (b + (b >> 24)) & kMask;
    return next();
  }
  // Zero returns the current value without advancing the state.
  if (x == 0.0f) return value();
  return next();
}

void KeystreamGenerator::mix(double d) {
  // A float argument widens to double exactly; the upper 32 bits of its pattern are folded to 16
  // and put in bits 8 to 23, and the low byte of the state stays.
  const auto h = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(d) >> 32);
  const std::uint32_t v = ((h & 0xFFFFu) ^ (h >> 16)) << 8;
  state_ = (state_ & 0xFF0000FFu) | (v & 0x00FFFF00u);
}

}  // namespace mevro
