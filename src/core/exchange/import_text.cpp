// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/import_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/storage/codepage.h"
#include "core/storage/language.h"

namespace mevro {
namespace {

// Writes '%' and the byte's two hex digits, high nibble first and in capitals: 0x2A gives "%2A",
// 0xC3 gives "%C3".
void appendPercent(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

// Only asked about bytes below 0x80: control bytes, DEL and '*', the field separator of a record,
// cannot stand as they are in an address.
bool needsEscape(unsigned char b) { return b < 0x20 || b == 0x7F || b == '*'; }

// A control character of a name (a NUL byte, a line break, a tab) is a blank in the
// catalogue.
char nameCharacter(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  return b < 0x20 || b == 0x7F ? ' ' : ch;
}

// The character a numeric character reference stands for, as a browser reads it: none,
// a surrogate or a value beyond Unicode gives U+FFFD.
char32_t referencedCharacter(std::uint32_t value) {
  // Zero, any value past 0x10FFFF and any surrogate value become U+FFFD; every other value is the
  // character itself.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  return static_cast<char32_t>(value);
}

}  // namespace

// Walks the text byte by byte. An '&' that starts no reference known here is copied as it stands,
// so "&copy;" and "&amp" without its ';' stay unchanged.
std::string decodeCharacterReferences(std::string_view s) {
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {{"amp;", '&'},  {"lt;", '<'},    {"gt;", '>'},
                                                                     {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}};
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const std::string_view rest = s.substr(i + 1);
    if (rest.starts_with('#')) {
      // Hex only when 'x' or 'X' follows the '#'. "&#x" with no hex digit after it decodes nothing
      // and falls through to copy the '&'.
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      std::size_t k = hex ? 2 : 1;
      std::uint32_t value = 0;
      bool digits = false;
      for (; k < rest.size(); ++k) {
        const char c = rest[k];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        digits = true;
        // Once the value is past 0x10FFFF it stops growing, so a long digit run cannot wrap the 32
        // bits back into range: "&#99999999999;" stays too large and gives U+FFFD.
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (digits) {
        appendUtf8Char(out, referencedCharacter(value));
        // Skips the '&', the k bytes of '#', the optional 'x' and the digits, and a ';' when there
        // is one. For "&#38;", rest is "#38;", k ends at 3 and i moves 1 + 3 + 1 = 5 bytes.
        i += 1 + k + (k < rest.size() && rest[k] == ';' ? 1 : 0);
        continue;
      }
    } else {
      bool named = false;
      // A named reference matches only with its ';', and no name is a prefix of another, so the
      // order of the table does not matter.
      for (const auto& [name, c] : kNamed) {
        if (!rest.starts_with(name)) continue;
        appendUtf8Char(out, c);
        i += 1 + name.size();
        named = true;
        break;
      }
      if (named) continue;
    }
    // The '&' of a failed reference goes out alone; the bytes after it are scanned again as plain
    // text.
    out += s[i++];
  }
  return out;
}

// An empty string when nothing was skipped; otherwise the language's text with the count filled
// in.
std::string hashSkippedLine(const LanguageTable& language, std::size_t skipped) {
  if (skipped == 0) return {};
  return textWith(language, Text::HashAddressesSkipped, {std::to_string(skipped)});
}

// Once the path has reached the limit, the name is dropped, and so is its " / ". The separator is
// added before `room` is taken, so a path of 4094 bytes grows to 4097, and the min() makes room 0
// instead of wrapping around.
void appendFolderName(std::string& path, std::string_view name) {
  if (path.size() >= kFolderPathLimit) return;
  if (!path.empty()) path += " / ";
  std::size_t room = kFolderPathLimit - std::min(path.size(), kFolderPathLimit);
  if (name.size() > room) {
    // Cut before a continuation byte never splits a character.
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    name = name.substr(0, room);
  }
  path += name;
}

std::string_view trimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Rejects stray continuation bytes, lead bytes from 0xF8 up, sequences cut off at the end,
// overlong forms (below `min`), values past 0x10FFFF and surrogates. Empty text is valid.
bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // ASCII runs are the common case: eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word = 0;
      for (std::size_t k = 0; k < 8; ++k)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i + k])) << (8 * k);
      // A set high bit anywhere in the word sends the byte-by-byte path from i. The ASCII bytes
      // before it in that word are taken one at a time.
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0)
      len = 2, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
      len = 3, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
      len = 4, min = 0x10000;
    else
      return false;
    if (i + len > n) return false;
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 A9 this gives
    // (0x03 << 6) | 0x29 = 0xE9. C0 80 decodes to 0, below 0x80, and is refused as overlong.
    char32_t c = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string addressToCodePage(std::string_view utf8) {
  std::string out;
  appendAddressToCodePage(out, utf8);
  return out;
}

// Each step copies a run of ASCII bytes that need no escape, or percent-encodes one byte that
// does, or stores one non-ASCII character as its code-page byte. When the code page has no byte
// for a character, all of its UTF-8 bytes are percent-encoded: "a*b" becomes "a%2Ab", and a
// three-byte character the code page lacks becomes three %XX.
void appendAddressToCodePage(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // A run of plain ASCII goes in at once.
    std::size_t plain = i;
    while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) < 0x80 &&
           !needsEscape(static_cast<unsigned char>(utf8[plain])))
      ++plain;
    out.append(utf8, i, plain - i);
    i = plain;
    if (i == utf8.size()) break;
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      appendPercent(out, b);
      ++i;
      continue;
    }
    const std::size_t start = i;
    // `start` marks where the character began, so the fallback encodes exactly the bytes that
    // readUtf8Char moved i past.
    const char32_t c = readUtf8Char(utf8, i);
    // U+FFFD is never mapped to a code-page byte, so its bytes go out percent-encoded as they were
    // read.
    const int mapped = c == 0xFFFD ? -1 : codePageByte(c);
    if (mapped >= 0) {
      out += static_cast<char>(mapped);
    } else {
      for (std::size_t k = start; k < i; ++k) appendPercent(out, static_cast<unsigned char>(utf8[k]));
    }
  }
}

// `changed` is only ever set, never cleared, so one flag can collect the result of several names.
std::string nameToCodePage(std::string_view utf8, bool& changed) {
  std::string out;
  encode(utf8, out);
  // encode() marks what it could not store with '?'; a '?' of the name itself is kept.
  std::size_t questionMarks = 0;
  for (char ch : utf8) questionMarks += ch == '?';
  std::size_t after = 0;
  for (char& ch : out) {
    after += ch == '?';
    ch = nameCharacter(ch);
  }
  // Comparing the '?' counts before and after encode() tells its substitutions from the name's own
  // '?'. For "Café?" with é outside the code page, the input has one '?' and the output two, so
  // `changed` is set.
  changed = changed || after != questionMarks;
  return out;
}

// A single byte from 0x80 up sends the whole name through nameToCodePage. A pure ASCII name never
// sets `changed`.
void appendNameToCodePage(std::string& out, std::string_view utf8, bool& changed) {
  // Plain ASCII, the usual file name, goes in as it stands.
  for (char ch : utf8) {
    if (static_cast<unsigned char>(ch) >= 0x80) {
      out += nameToCodePage(utf8, changed);
      return;
    }
  }
  for (char ch : utf8) out += nameCharacter(ch);
}

// Pure ASCII is well-formed UTF-8 and is returned as it is; decode() runs only for text that is
// not UTF-8.
std::string externalTextToUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  return decode(bytes);
}

// A trailing odd byte is ignored. For D83D DE00, the surrogate pair gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[k]);
    const auto b = static_cast<unsigned char>(bytes[k + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    char32_t c = unit(k);
    // k + 3 < size makes sure both bytes of the following unit exist. When a high surrogate is
    // followed by something other than a low surrogate, it gives U+FFFD and the next unit is read
    // on its own.
    if (c >= 0xD800 && c <= 0xDBFF && k + 3 < bytes.size()) {
      const char32_t low = unit(k + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        k += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8Char(out, c);
  }
  return out;
}

// A '+' opens a base64 run, which ends at the first byte outside the alphabet. "+AOk-" gives é: 14
// << 6 | 36 = 932, and 932 >> 2 = 0xE9. Bits left over at the end of a run, fewer than 16, are
// dropped.
std::string utf7ToUtf8(std::string_view text) {
  auto base64 = [](char ch) -> int {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '+') {
      out += text[i++];
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == '-') {  // "+-" stands for '+'
      out += '+';
      ++i;
      continue;
    }
    // A run of base64 holding UTF-16 big-endian units.
    std::uint32_t bits = 0;
    int bitCount = 0;
    char32_t high = 0;
    while (i < text.size()) {
      const int v = base64(text[i]);
      if (v < 0) break;
      ++i;
      bits = (bits << 6) | static_cast<std::uint32_t>(v);
      bitCount += 6;
      if (bitCount >= 16) {
        bitCount -= 16;
        const auto u = static_cast<char32_t>((bits >> bitCount) & 0xFFFF);
        if (u >= 0xD800 && u <= 0xDBFF) {
          high = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF && high) {
          appendUtf8Char(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
          high = 0;
        } else {
          appendUtf8Char(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
          high = 0;
        }
      }
    }
    // Any other byte that ends the run stays, and the outer loop copies it.
    if (i < text.size() && text[i] == '-') ++i;  // the '-' that ends a run is absorbed
  }
  return out;
}

}  // namespace mevro
