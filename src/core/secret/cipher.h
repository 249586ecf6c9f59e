// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text cipher of the secret files (Nast.rin, section.rin). Every character code is
// XORed with the next byte of the keystream, and the result is packed, three codes into
// four characters, into the printable range ";" (59) to "z" (122), so that each cipher
// text is one plain line without tabs or control characters.
//
// Texts are raw Windows-1251 bytes: one character is one byte.
//
// Encrypt one value: setText, doXor, stretch, text.  Decrypt: setText, shrink, doXor, text.
// After setKey the values of a sequence share one keystream: each value uses as many
// keystream bytes as it has characters, so a sequence decrypts only with the same key and
// the same values in the same order. Empty values use nothing.
#include <string>
#include <string_view>

#include "core/secret/keystream.h"

namespace mevro {

class Cipher {
 public:
  explicit Cipher(KeystreamGenerator& generator) : generator_(generator) {}
  // The working text may be a plain password: it is wiped with the object.
  ~Cipher();
  Cipher(const Cipher&) = delete;
  Cipher& operator=(const Cipher&) = delete;

  // Stores the key and re-seeds the shared generator from it (KeyString).
  void setKey(std::string_view key);
  const std::string& key() const { return key_; }

  void setText(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }

  // XORs every code with the next keystream byte; the length does not change.
  void doXor();
  // Packs the text into printable form: length A becomes A + floor((A + 2) / 3).
  void stretch();
  // Unpacks a printable text: length A becomes A - 1 - floor((A - 1) / 4). An empty text
  // stays empty; characters outside ";".."z" (a damaged file) give wrong codes but never
  // a read outside the text.
  void shrink();

  // The calling orders above, in one step each.
  std::string encrypt(std::string plain);
  std::string decrypt(std::string cipherText);

  // The packing alone, for callers and tests that need no keystream.
  static std::string stretched(std::string_view text);
  static std::string shrunk(std::string_view text);

 private:
  void seedFromKey();

  KeystreamGenerator& generator_;
  std::string key_;
  std::string text_;
};

}  // namespace mevro
