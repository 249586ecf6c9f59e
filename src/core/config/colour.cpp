// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config/colour.h"

#include <cmath>
#include <cstdio>

#include "core/storage/codepage.h"
#include "core/storage/numbers.h"

namespace mevro {

std::int32_t colourNumber(Rgb rgb) {
  // Each part is clamped to 0..255 before packing: Rgb{300, 2, -5} packs 255, 2 and 0, giving
  // 0x000002FF, 767.
  auto part = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return static_cast<std::int32_t>(part(rgb.red) | (part(rgb.green) << 8) | (part(rgb.blue) << 16));
}

// The top bit set is exactly what makes the signed number negative.
bool isSystemColour(std::int32_t number) { return number < 0; }

// kButtonFaceColour, hexadecimal 8000000F, gives index 15.
int systemColourIndex(std::int32_t number) { return static_cast<int>(static_cast<std::uint32_t>(number) & 0xFFu); }

Rgb rgbOf(std::int32_t number) {
  const auto n = static_cast<std::uint32_t>(number);
  return {static_cast<int>(n & 0xFFu), static_cast<int>((n >> 8) & 0xFFu), static_cast<int>((n >> 16) & 0xFFu)};
}

std::optional<std::int32_t> colourSetting(std::string_view text) {
  const std::string_view t = trimSpaces(text);
  if (t.empty()) return std::nullopt;
  const char c = t.front();
  if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) return std::nullopt;
  const double value = numericValue(t);
  // The range admits both the signed and unsigned 32-bit readings; "2147483663" becomes 0x8000000F
  // through the 64-bit then unsigned casts, that is -2147483633, and a fraction is cut toward
  // zero.
  if (value < -2147483648.0 || value > 4294967295.0) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

std::string colourHex(std::int32_t number) {
  char buffer[16];
  // Printed as unsigned, so a system colour shows as 8000000F instead of a minus sign.
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(number)));
  return buffer;
}

std::string colourLabel(std::int32_t number, bool withHex) {
  std::string label = "Dec: " + std::to_string(number);
  if (withHex) label += ",  Hex: " + colourHex(number);
  return label;
}

std::string fontStyleCode(bool bold, bool italic) {
  std::string code = "1";
  // Later tests override earlier ones, so bold with italic ends as "4".
  if (bold) code = "2";
  if (italic) code = "3";
  if (bold && italic) code = "4";
  return code;
}

FontStyle fontStyleOf(std::string_view code) {
  // Any code other than 2, 3 or 4 reads as regular.
  switch (toIntOr(numericValue(code), 1)) {
    case 2: return {true, false};
    case 3: return {false, true};
    case 4: return {true, true};
    default: return {};
  }
}

std::string fontLabel(std::string_view name, double size) {
  // lround rounds halves away from zero, so size 8.5 gives "name, 9".
  return std::string(name) + ", " + std::to_string(static_cast<long long>(std::lround(size)));
}

bool isWindowsDefaultFont(std::string_view name) { return trimSpaces(name) == kWindowsDefaultFont; }

bool isDesktopDefaultFont(std::string_view name, double size) {
  // The size must equal 8 exactly; 8.25 is not the desktop default.
  return isWindowsDefaultFont(name) && size == kWindowsDefaultFontSize;
}

}  // namespace mevro
