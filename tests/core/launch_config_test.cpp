// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/config/colour.h"
#include "core/config/file_filter.h"
#include "core/launch/arguments.h"

namespace mevro {
namespace {

TEST(Colour, WindowsNumbersBothWays) {
  EXPECT_EQ(colourNumber({255, 0, 0}), 255);
  // The number keeps red in the lowest byte and blue in the third byte. So {0, 0, 255} gives 255 ×
  // 65536 = 16711680, and rgbOf reads 0x336699 back as red 0x99 and blue 0x33.
  EXPECT_EQ(colourNumber({0, 0, 255}), 16711680);
  EXPECT_EQ(rgbOf(0x00336699), (Rgb{0x99, 0x66, 0x33}));
  EXPECT_TRUE(isSystemColour(kButtonFaceColour));
  // A system colour has its top bit set. 0x8000000F, which is -2147483633 as a signed 32-bit
  // number, is system colour 15.
  EXPECT_EQ(systemColourIndex(kButtonFaceColour), 15);
  EXPECT_EQ(colourSetting("-2147483633"), kButtonFaceColour);
  // Settings are read as decimal, with a leading blank allowed. Empty or non-numeric text gives no
  // colour.
  EXPECT_EQ(colourSetting(" 65280"), 65280);
  EXPECT_EQ(colourSetting(""), std::nullopt);
  EXPECT_EQ(colourSetting("red"), std::nullopt);
}

TEST(Colour, Labels) {
  // Hex is written in upper case without leading zeros, and false leaves out the hex part.
  EXPECT_EQ(colourLabel(kButtonFaceColour), "Dec: -2147483633,  Hex: 8000000F");
  EXPECT_EQ(colourLabel(255), "Dec: 255,  Hex: FF");
  EXPECT_EQ(colourLabel(0, false), "Dec: 0");
  // The font size is rounded to a whole number, so 9.6 becomes 10.
  EXPECT_EQ(fontLabel("DejaVu Sans", 9.6), "DejaVu Sans, 10");
}

TEST(Colour, FontStyleCodes) {
  EXPECT_EQ(fontStyleCode(false, false), "1");
  EXPECT_EQ(fontStyleCode(true, false), "2");
  EXPECT_EQ(fontStyleCode(false, true), "3");
  EXPECT_EQ(fontStyleCode(true, true), "4");
  // Each code, read back as a style, gives the same code again.
  for (const char* code : {"1", "2", "3", "4"}) {
    const FontStyle s = fontStyleOf(code);
    EXPECT_EQ(fontStyleCode(s.bold, s.italic), code);
  }
}

TEST(FileFilter, PairsBecomeNameFilters) {
  EXPECT_EQ(nameFilters("Programm (*.exe)|*.exe"), std::vector<std::string>{"Programm (*.exe)"});
  // Each pair of name and patterns becomes one filter with the patterns in brackets, ';' turned
  // into a blank and "*.*" into "*".
  EXPECT_EQ(nameFilters("Web page (*.htm;*.html)|*.htm;*.html|All|*.*"),
            (std::vector<std::string>{"Web page (*.htm *.html)", "All (*)"}));
  // "*.*" means every file, also names without a dot.
  EXPECT_EQ(nameFilters("All files (*.*)|*.*"), std::vector<std::string>{"All files (*)"});
  // A name without patterns gets "*", and empty text gives no filters.
  EXPECT_EQ(nameFilters("Text"), std::vector<std::string>{"Text (*)"});
  EXPECT_TRUE(nameFilters("").empty());
  EXPECT_EQ(nameFilters(kProgramFilter), std::vector<std::string>{"Programm (*)"});
}

TEST(Arguments, SplitLikeAShellWithoutOne) {
  EXPECT_EQ(splitArguments("firefox-esr  --new-window"), (Arguments{"firefox-esr", "--new-window"}));
  // Quotes and backslashes group and escape as in a shell, and '' gives an empty argument.
  EXPECT_EQ(splitArguments(R"(a 'b c' "d \"e\" $f" g\ h '')"), (Arguments{"a", "b c", "d \"e\" $f", "g h", ""}));
  // Nothing is expanded: $(...), backquotes and '|' stay literal words.
  EXPECT_EQ(splitArguments("$(reboot); `x` | y"), (Arguments{"$(reboot);", "`x`", "|", "y"}));
  EXPECT_EQ(splitArguments("  "), Arguments{});
  // An unclosed quote gives no list at all.
  EXPECT_EQ(splitArguments("'open"), std::nullopt);
  // A string that names an existing file is one argument, blanks included.
  EXPECT_EQ(programArguments("/opt/a b/run", [](const std::string& p) { return p == "/opt/a b/run"; }),
            Arguments{"/opt/a b/run"});
  EXPECT_EQ(programOf("chromium --incognito", nullptr), "chromium");
}

}  // namespace
}  // namespace mevro
