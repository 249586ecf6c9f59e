// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours as mevro.ini stores them: signed 32-bit numbers with red in the low byte, green
// in the next and blue in the third; a number with the top bit set names a system colour
// by its index in the low byte (-2147483633, hexadecimal 8000000F, is the button face).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mevro {

inline constexpr std::int32_t kButtonFaceColour = static_cast<std::int32_t>(0x8000000Fu);
inline constexpr std::int32_t kWindowTextColour = static_cast<std::int32_t>(0x80000008u);

// The system colours a number can name (the low byte of a number with the top bit set).
enum class SystemColour : int {
  ScrollBar = 0,
  Desktop = 1,
  ActiveCaption = 2,
  InactiveCaption = 3,
  Menu = 4,
  Window = 5,
  WindowFrame = 6,
  MenuText = 7,
  WindowText = 8,
  CaptionText = 9,
  ActiveBorder = 10,
  InactiveBorder = 11,
  AppWorkspace = 12,
  Highlight = 13,
  HighlightText = 14,
  ButtonFace = 15,
  ButtonShadow = 16,
  GrayText = 17,
  ButtonText = 18,
  InactiveCaptionText = 19,
  ButtonHighlight = 20,
  DarkShadow3D = 21,
  Light3D = 22,
  InfoText = 23,
  InfoBackground = 24,
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour number of an RGB colour.
std::int32_t colourNumber(Rgb rgb);
// True for a number that names a system colour.
bool isSystemColour(std::int32_t number);
// The system colour index of such a number.
int systemColourIndex(std::int32_t number);
// The RGB parts of a plain colour number (the top byte is ignored).
Rgb rgbOf(std::int32_t number);

// A colour setting read as a number: nullopt for an empty or non-numeric entry, which
// leaves the widget's own colour.
std::optional<std::int32_t> colourSetting(std::string_view text);

// "8000000F": upper-case hexadecimal of the 32-bit value, without leading zeros.
std::string colourHex(std::int32_t number);
// "Dec: -2147483633,  Hex: 8000000F", or only "Dec: ..." without the hexadecimal part.
std::string colourLabel(std::int32_t number, bool withHex = true);

// The font style code of settings 16: "1" regular, "2" bold, "3" italic, "4" both.
std::string fontStyleCode(bool bold, bool italic);
struct FontStyle {
  bool bold = false;
  bool italic = false;
};
FontStyle fontStyleOf(std::string_view code);

// The font label of the configuration dialog: the name, ", " and the size as a whole
// number.
std::string fontLabel(std::string_view name, double size);

// The font a Windows installation names but the desktop does not have: it falls back to
// the desktop's default font.
bool isWindowsDefaultFont(std::string_view name);
inline constexpr std::string_view kWindowsDefaultFont = "MS Sans Serif";
// The size stored with it by the Default font button: the pair means the desktop's
// default font at the desktop's own size.
inline constexpr double kWindowsDefaultFontSize = 8;
bool isDesktopDefaultFont(std::string_view name, double size);

}  // namespace mevro
