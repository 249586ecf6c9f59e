// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_text.h"

#include <cstdint>

namespace mevro::x11 {

namespace {

// Writes one to three bytes. The callers pass only values below 0x10000, which are Latin-1 bytes
// and the Cyrillic mapping's results. Example: 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The character of a byte 0xA0..0xFF of ISO 8859-5.
std::uint32_t cyrillic(unsigned char b) {
  // Most bytes map by a fixed offset: 0xA1 gives 0x0401, and 0xB0 gives 0x0410. The listed cases
  // are the exceptions to that offset.
  switch (b) {
    case 0xA0: return 0x00A0;
    case 0xAD: return 0x00AD;
    case 0xF0: return 0x2116;
    case 0xFD: return 0x00A7;
    default: return 0x0400u + (b - 0xA0u);
  }
}

enum class RightHalf { Latin1, Cyrillic, Unknown };
enum class LeftHalf { Ascii, Unknown };

}  // namespace

// Each byte is its own code point, so each input byte yields one or two output bytes.
std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

// Tracks which set the left half (bytes 0x20..0x7F) and the right half (0xA0..0xFF) currently
// hold. Escape sequences switch these sets as the text is read. Decoding starts with ASCII and
// Latin-1.
std::string compoundTextToUtf8(std::string_view t) {
  std::string out;
  LeftHalf left = LeftHalf::Ascii;
  RightHalf right = RightHalf::Latin1;
  std::size_t i = 0;
  while (i < t.size()) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == 0x1B) {  // an escape sequence: intermediate bytes 0x20..0x2F, then a final byte
      std::size_t j = i + 1;
      while (j < t.size() && static_cast<unsigned char>(t[j]) >= 0x20 && static_cast<unsigned char>(t[j]) <= 0x2F) ++j;
      // An escape sequence cut off by the end of the text ends the decoding.
      if (j >= t.size()) break;
      const std::string_view inter = t.substr(i + 1, j - i - 1);
      const char last = t[j];
      i = j + 1;
      if (inter == "(") {
        left = (last == 'B' || last == 'J') ? LeftHalf::Ascii : LeftHalf::Unknown;
      } else if (inter == "-") {
        right = last == 'A' ? RightHalf::Latin1 : last == 'L' ? RightHalf::Cyrillic : RightHalf::Unknown;
      } else if (inter == "%" && last == 'G') {  // UTF-8 up to ESC % @
        // The UTF-8 segment is copied unchanged up to its terminator. If the terminator is
        // missing, the copy runs to the end of the text.
        const std::size_t end = t.find("\x1B%@", i);
        out.append(t.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        if (end == std::string_view::npos) break;
        i = end + 3;
      } else if (inter == "%/" && i + 1 < t.size()) {  // extended segment with its own length
        // The length is two 7-bit digits, high digit first: 0x81 0x05 gives 1*128+5 = 133. The two
        // length bytes and the segment are skipped, and a single '?' stands for the whole segment.
        const std::size_t length =
            (static_cast<unsigned char>(t[i]) & 0x7Fu) * 128u + (static_cast<unsigned char>(t[i + 1]) & 0x7Fu);
        i += 2 + length;
        out.push_back('?');
      } else if (inter.size() >= 2 && inter[0] == '$') {  // a multi-byte set
        if (inter[1] == '(')
          left = LeftHalf::Unknown;
        else
          right = RightHalf::Unknown;
      }
      continue;
    }
    ++i;
    // Control bytes other than tab and newline are dropped. Bytes 0x80..0x9F match no branch
    // below, so they are dropped too.
    if (b < 0x20) {
      if (b == '\t' || b == '\n') out.push_back(static_cast<char>(b));
    } else if (b < 0x80) {
      out.push_back(left == LeftHalf::Ascii ? static_cast<char>(b) : '?');
    } else if (b >= 0xA0) {
      if (right == RightHalf::Latin1)
        appendUtf8(out, b);
      else if (right == RightHalf::Cyrillic)
        appendUtf8(out, cyrillic(b));
      else
        out.push_back('?');
    }
  }
  return out;
}

}  // namespace mevro::x11
