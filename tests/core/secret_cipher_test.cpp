// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/secret/keystream.h"

namespace mevro {
namespace {

// The first five draws must match fixed values to within 1e-6.
TEST(Keystream, ReproducesTheRunTimeGenerator) {
  KeystreamGenerator g;
  for (const float expected : {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f})
    EXPECT_NEAR(g.next(), expected, 1e-6);
  // Comparing as double checks the exact float value, not just a close one.
  EXPECT_EQ(static_cast<double>(g.next(-1.0f)), 0.2240070104598999);
  // A negative argument re-seeds from its bits alone: the earlier draws do not matter.
  KeystreamGenerator fresh;
  EXPECT_EQ(fresh.next(-1.0f), 0.2240070104598999f);
}

// next(0) returns the previous draw without advancing. mix keeps the low byte (EF, then 56),
// clears the top byte and rewrites bits 8 to 23 from the double's upper half.
TEST(Keystream, ZeroRepeatsTheLastValueAndMixChangesOnlyTheMiddleBits) {
  KeystreamGenerator g;
  const float v = g.next();
  EXPECT_EQ(g.next(0.0f), v);
  g.setState(0xABCDEF);
  g.mix(0.0);  // upper half of 0.0 is zero
  EXPECT_EQ(g.state(), 0x0000EFu);
  g.setState(0x123456);
  g.mix(1.0);  // upper half 0x3FF00000: (0x0000 ^ 0x3FF0) << 8
  EXPECT_EQ(g.state(), 0x3FF056u);
}

// stretched adds one character per started group of three bytes, so n bytes become n + (n + 2) /
// 3: 1 gives 2, 4 gives 6, 6 gives 8.
TEST(CipherPacking, ExamplesAndLengths) {
  EXPECT_EQ(Cipher::stretched("abc"), "\\]^P");
  EXPECT_EQ(Cipher::stretched("a"), "\\K");
  EXPECT_EQ(Cipher::stretched("ab"), "\\]O");
  EXPECT_EQ(Cipher::stretched(""), "");
  EXPECT_EQ(Cipher::shrunk(""), "");
  const std::vector<std::pair<std::size_t, std::size_t>> lengths = {{1, 2}, {2, 3}, {3, 4}, {4, 6}, {6, 8}};
  for (const auto& [plain, packed] : lengths) EXPECT_EQ(Cipher::stretched(std::string(plain, 'x')).size(), packed);
}

// Each position sees all 256 byte values as start varies. Packed characters stay within the 64
// codes from ';' to 'z'.
TEST(CipherPacking, EveryCodeAtEveryPositionRoundTripsForLengthsOneToForty) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (unsigned start = 0; start < 256; ++start) {
      std::string text(length, '\0');
      for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((start + i * 97) & 0xFF);
      const std::string packed = Cipher::stretched(text);
      ASSERT_EQ(packed.size(), length + (length + 2) / 3);
      for (const char c : packed) ASSERT_TRUE(c >= ';' && c <= 'z') << "length " << length << " start " << start;
      ASSERT_EQ(Cipher::shrunk(packed), text) << "length " << length << " start " << start;
    }
  }
}

TEST(CipherPacking, DamagedTextUnpacksWithinItsBounds) {
  // Characters below ";" come only from a damaged file; they must not take the reader
  // outside the text or produce more characters than the length rule allows.
  for (const std::string& damaged :
       {std::string("\x01", 1), std::string("\x00\x01", 2), std::string("\x01\x02\x03\x00\x10", 5), std::string(9, ' '),
        std::string("\x7F\xFF\x80", 3)}) {
    // The length rule runs backwards: a packed text of 6 unpacks to 6 - 1 - 1 = 4 bytes, the
    // length that packs to 6.
    const std::size_t a = damaged.size();
    EXPECT_EQ(Cipher::shrunk(damaged).size(), a - 1 - (a - 1) / 4);
  }
}

// Sets the key once on a new Cipher sharing g, then encrypts the values in order. Empty values
// yield empty strings without calling encrypt.
std::vector<std::string> encryptSequence(KeystreamGenerator& g, std::string_view key,
                                         const std::vector<std::string>& values) {
  Cipher c(g);
  c.setKey(key);
  std::vector<std::string> out;
  for (const auto& v : values) out.push_back(v.empty() ? std::string() : c.encrypt(v));
  return out;
}

// setKey restarts the stream, so draws made on g between the two sequences do not change the
// output.
TEST(Cipher, SameKeySameSequenceSameTextsWhateverCameBefore) {
  KeystreamGenerator g;
  const auto first = encryptSequence(g, "Vorkelmas", {"alpha", "beta", "1"});
  g.next();
  g.next(-3.5f);
  const auto second = encryptSequence(g, "Vorkelmas", {"alpha", "beta", "1"});
  EXPECT_EQ(first, second);
  EXPECT_NE(first, encryptSequence(g, "Other", {"alpha", "beta", "1"}));
  // Keys differing only in one late character still give different streams.
  EXPECT_NE(first, encryptSequence(g, "Vorkelmat", {"alpha", "beta", "1"}));
}

// The second value's ciphertext depends on how much keystream the first one used (two versus three
// bytes). An empty value between them uses none.
TEST(Cipher, ACipherTextDependsOnTheLengthsBeforeItAndEmptyValuesUseNoKeystream) {
  KeystreamGenerator g;
  const auto afterTwo = encryptSequence(g, "k", {"ab", "value"});
  const auto afterThree = encryptSequence(g, "k", {"abc", "value"});
  EXPECT_NE(afterTwo[1], afterThree[1]);
  const auto withEmpty = encryptSequence(g, "k", {"ab", "", "value"});
  EXPECT_EQ(withEmpty[2], afterTwo[1]);
  Cipher c(g);
  c.setText("");
  const auto before = g.state();
  c.doXor();
  EXPECT_EQ(g.state(), before);
}

TEST(Cipher, KnownAnswersOfTheOriginalRunTime) {
  // Computed apart from this program; each row is one key setting and its sequence.
  struct Case {
    std::string key;
    std::vector<std::string> plain, cipher;
  };
  const Case cases[] = {
      {"Vorkelmas", {"0", "1", "0"}, {"t;", "E[", "ek"}},
      {"Vorkelmas", {"secret"}, {"uYtYzQBp"}},
      {"Vorkelmas", {"name", "\xEF\xE0\xF0\xEE\xEB\xFC", "descr"}, {"bUrYck", "WNrwgrWu", "pNtuOL;"}},  // пароль
      {"", {"abc"}, {"rstx"}},
  };
  for (const auto& c : cases) {
    KeystreamGenerator g;
    g.next();  // whatever came before, setting the key starts the stream afresh
    EXPECT_EQ(encryptSequence(g, c.key, c.plain), c.cipher) << c.key << " " << c.plain.front();
    // A second Cipher on the same generator, with the key set again, replays the stream from its
    // start for decryption.
    Cipher decrypting(g);
    decrypting.setKey(c.key);
    for (std::size_t i = 0; i < c.plain.size(); ++i) EXPECT_EQ(decrypting.decrypt(c.cipher[i]), c.plain[i]);
  }
}

TEST(Cipher, EmptyKeyGivesAFixedKeystream) {
  KeystreamGenerator g;
  const auto a = encryptSequence(g, "", {"text"});
  g.next();
  EXPECT_EQ(encryptSequence(g, "", {"text"}), a);
}

// Every byte value round-trips, and no ciphertext holds a tab, CR or LF, since packed characters
// lie between ';' and 'z'.
TEST(Cipher, DecryptsWhatItEncryptsForAllByteValues) {
  KeystreamGenerator g;
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::vector<std::string> values = {all, "\xC8\xE2\xE0\xED", "x", "tab\there"};
  const auto encrypted = encryptSequence(g, "Vorkelmas", values);
  Cipher c(g);
  c.setKey("Vorkelmas");
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(encrypted[i].find_first_of("\t\r\n"), std::string::npos);
    EXPECT_EQ(c.decrypt(encrypted[i]), values[i]);
  }
}

}  // namespace
}  // namespace mevro
