// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keystream source of the secret files: a 24-bit linear congruential generator that
// reproduces, bit for bit, the pseudo-random generator of the run time the program was
// first written for, so that cipher files written there open here and the other way round.
//
// There is one generator per program run. It is owned by whoever owns the run (the main
// window, the command-line front end) and handed to every Cipher; nothing else draws from
// it, because a caller's whole sequence of values forms one keystream.
#include <cstdint>

namespace mevro {

class KeystreamGenerator {
 public:
  static constexpr std::uint32_t kInitialState = 0x50000;

  // The next value in [0, 1).
  float next();
  // With a negative argument the generator first re-seeds itself from the bits of the
  // argument, then returns its next value; with zero it repeats the last value; with a
  // positive argument it behaves like next().
  float next(float x);
  // Folds a number into the seed (the middle 16 bits of the state).
  void mix(double d);

  std::uint32_t state() const { return state_; }
  void setState(std::uint32_t state) { state_ = state & 0xFFFFFFu; }

 private:
  float value() const;
  std::uint32_t state_ = kInitialState;
};

}  // namespace mevro
