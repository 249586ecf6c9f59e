// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/cipher.h"

#include <cmath>

#include "core/secret/secure_memory.h"

namespace mevro {
namespace {
constexpr int kBase = 59;  // ";"

// Going through unsigned char makes Windows-1251 bytes above 127 give codes 128 to 255 rather than
// negative ones.
unsigned code(char c) { return static_cast<unsigned char>(c); }
char character(unsigned c) { return static_cast<char>(static_cast<unsigned char>(c & 0xFFu)); }
}  // namespace

void Cipher::setKey(std::string_view key) {
  key_ = std::string(key);
  seedFromKey();
}

void Cipher::seedFromKey() {
  // Re-seeding from the bits of -1.0f starts each setKey from the same state, whatever was drawn
  // before.
  float r = generator_.next(-1.0f);
  generator_.mix(r);
  for (const char ch : key_) {
    // The product is rounded to single precision before it re-seeds the generator.
    const float t = -generator_.next() * static_cast<float>(code(ch));
    r = generator_.next(t);
    generator_.mix(r);
  }
}

void Cipher::doXor() {
  for (char& ch : text_) {
    // value() is below 1, so the byte lies in 0..255.
    const auto b = static_cast<unsigned>(std::floor(generator_.next() * 256.0f));
    ch = character(code(ch) ^ b);
  }
}

// "abc", with codes 97, 98 and 99, gives the low six bits plus 59 as 92, 93 and 94, then k = 16 +
// 4 + 1 = 21, written as 80: four characters for three.
std::string Cipher::stretched(std::string_view text) {
  const std::size_t a = text.size();
  std::string out;
  out.reserve(a + (a + 2) / 3);
  unsigned k = 0;
  for (std::size_t n = 1; n <= a; ++n) {
    const unsigned c = code(text[n - 1]);
    out.push_back(character((c & 63u) + kBase));
    switch (n % 3) {
      case 1: k |= (c / 64) * 16; break;
      case 2: k |= (c / 64) * 4; break;
      default:
        k |= c / 64;
        out.push_back(character(k + kBase));
        k = 0;
        break;
    }
  }
  // A last group of one or two codes still gets its high-bit character: length 4 becomes 4 + 2 =
  // 6.
  if (a % 3 != 0) out.push_back(character(k + kBase));
  return out;
}

std::string Cipher::shrunk(std::string_view text) {
  const std::size_t a = text.size();
  if (a == 0) return {};
  // Four characters carry three codes and a short group carries one less: a = 6 gives b = 4.
  const std::size_t b = a - 1 - (a - 1) / 4;
  std::string out;
  out.reserve(b);
  std::size_t j = 0;  // 1-based position of the low-bit character
  std::size_t p = 0;  // 1-based position of the group's high-bit character
  unsigned t = 0;
  for (std::size_t n = 1; n <= b && j < a; ++n) {
    ++j;
    // Differences are taken modulo 256, so a damaged character gives a wrong code, never
    // a negative one.
    const unsigned c = (code(text[j - 1]) - kBase) & 0xFFu;
    unsigned k = 0;
    switch (n % 3) {
      case 1:
        // p jumps to the high-bit character of the group, which is capped at the text's end for a
        // short last group: with a = 6, the second group's p is min(8, 6) = 6.
        p = std::min(p + 4, a);
        t = (code(text[p - 1]) - kBase) & 0xFFu;
        k = ((t / 16) & 3u) * 64;
        break;
      case 2: k = ((t / 4) & 3u) * 64; break;
      default:
        k = (t & 3u) * 64;
        // After a group's third code, j skips over the high-bit character.
        ++j;
        break;
    }
    out.push_back(character(k | c));
  }
  return out;
}

void Cipher::stretch() { text_ = stretched(text_); }
void Cipher::shrink() { text_ = shrunk(text_); }

Cipher::~Cipher() { secureWipe(text_); }

std::string Cipher::encrypt(std::string plain) {
  setText(std::move(plain));
  doXor();
  stretch();
  return text_;
}

std::string Cipher::decrypt(std::string cipherText) {
  setText(std::move(cipherText));
  shrink();
  doXor();
  return text_;
}

}  // namespace mevro
