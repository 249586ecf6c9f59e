// SPDX-License-Identifier: GPL-3.0-or-later
// Code page conversion, case folding, numbers and line splitting of the data files.
#include <gtest/gtest.h>

#include "core/storage/codepage.h"
#include "core/storage/line_file.h"

namespace mevro {
namespace {

// Checks the text layer under the data files. decode and encode convert between the single-byte
// code page and UTF-8, and foldCase lowers case on code-page bytes. numericValue reads numbers
// leniently, and splitLines and joinLines break and rebuild CRLF text. Each test compares exact
// results, so any change to a table or rule fails here.
TEST(Codepage, EveryByteSurvivesDecodeAndEncode) {
  std::string all;
  // All 256 byte values in order, so any byte that encode cannot restore after decode shows as a
  // mismatch.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(encode(decode(all), back));
  EXPECT_EQ(back, all);
}

TEST(Codepage, CyrillicAndPunctuationMapToTheirCharacters) {
  EXPECT_EQ(decode("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
  EXPECT_EQ(decode("\xA8\xB8\xB9\x96\x88"), "Ёё№–€");
  std::string bytes;
  ASSERT_TRUE(encode("Ёлка — №1", bytes));
  EXPECT_EQ(bytes,
            "\xA8\xEB\xEA\xE0 \x97 \xB9"
            "1");
}

TEST(Codepage, CharactersOutsideTheCodePageAreListedOnce) {
  std::string bytes;
  std::vector<std::string> missing;
  // 中 occurs twice but is listed once, in first-seen order; encode still fills the list when it
  // returns false.
  EXPECT_FALSE(encode("a中b中c😀", bytes, &missing));
  EXPECT_EQ(missing, (std::vector<std::string>{"中", "😀"}));
  EXPECT_NE(unrepresentableMessage(missing).find("中 😀"), std::string::npos);
}

TEST(Codepage, FoldsLatinAndCyrillicCase) {
  std::string upper, lower;
  ASSERT_TRUE(encode("NEWS Новости ЁЖ ЇЄІЎ", upper));
  ASSERT_TRUE(encode("news новости ёж їєіў", lower));
  EXPECT_EQ(foldCase(upper), lower);
  // Bytes that are not letters pass foldCase unchanged.
  EXPECT_EQ(foldCase("\x97*#1"), "\x97*#1");
}

TEST(Codepage, NumericValueReadsLikeTheSettingsReader) {
  struct Case {
    const char* text;
    double value;
  };
  // Surrounding and inner spaces are dropped ("3 4" gives 34), reading stops at the first
  // non-numeric character ("7px" gives 7), and text that starts with no number gives 0.
  for (auto [text, value] : {Case{" 5", 5}, Case{" 12 ", 12}, Case{"-2147483633", -2147483633.0}, Case{"8.25", 8.25},
                             Case{"MAX", 0}, Case{"", 0}, Case{"3 4", 34}, Case{"7px", 7}})
    EXPECT_DOUBLE_EQ(numericValue(text), value) << text;
}

TEST(LineFile, SplitsAtCrLfLoneLfAndLoneCr) {
  EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  // Blank and space-only lines are kept, but the final line break yields no empty last line.
  EXPECT_EQ(splitLines("a\r\n\r\n  \r\nb\r\n"), (Lines{"a", "", "  ", "b"}));
  EXPECT_EQ(splitLines(""), Lines{});
  EXPECT_EQ(joinLines({"a", " b "}), "a\r\n b \r\n");
}

}  // namespace
}  // namespace mevro
