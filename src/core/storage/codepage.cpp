// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/codepage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/storage/cpu_features.h"

namespace mevro {
namespace {

// Unicode code points of bytes 0x80..0xFF. 0x98 has no character in the code page;
// it maps to U+0098 so that every byte survives a round trip.
constexpr std::array<char32_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one UTF-8 character at `i`; malformed input yields U+FFFD and advances one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    int c1 = cont(1);
    if (c1 >= 0) {
      i += 2;
      return (char32_t(b0 & 0x1F) << 6) | char32_t(c1);
    }
  } else if ((b0 & 0xF0) == 0xE0) {
    int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      i += 3;
      return (char32_t(b0 & 0x0F) << 12) | (char32_t(c1) << 6) | char32_t(c2);
    }
  } else if ((b0 & 0xF8) == 0xF0) {
    int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      i += 4;
      return (char32_t(b0 & 0x07) << 18) | (char32_t(c1) << 12) | (char32_t(c2) << 6) | char32_t(c3);
    }
  }
  ++i;
  return 0xFFFD;
}

int byteFor(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (std::size_t k = 0; k < kHigh.size(); ++k)
    if (kHigh[k] == c) return static_cast<int>(0x80 + k);
  return -1;
}

// Upper-case byte -> lower-case byte for the Cyrillic letters outside 0xC0..0xDF.
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kCyrillicPairs = {{
    {0x80, 0x90},
    {0x81, 0x83},
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA1, 0xA2},
    {0xA3, 0xBC},
    {0xA5, 0xB4},
    {0xA8, 0xB8},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xB2, 0xB3},
    {0xBD, 0xBE},
}};

constexpr std::array<unsigned char, 256> makeFoldTable() {
  std::array<unsigned char, 256> t{};
  for (std::size_t b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  for (std::size_t b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<unsigned char>(b + 32);
  for (std::size_t b = 0xC0; b <= 0xDF; ++b) t[b] = static_cast<unsigned char>(b + 32);
  for (auto [upper, lower] : kCyrillicPairs) t[upper] = lower;
  return t;
}
constexpr auto kFold = makeFoldTable();

// The UTF-8 bytes of every byte (one, two or three) in the low bytes of a word, first
// byte lowest, and their count in its top byte: one 4-byte store writes a character.
constexpr std::array<std::uint32_t, 256> makeUtf8Table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t b = 0; b < 128; ++b) t[b] = b | (1u << 24);
  for (std::size_t k = 0; k < 128; ++k) {
    const char32_t c = kHigh[k];
    if (c < 0x800)
      t[128 + k] = (0xC0u | (c >> 6)) | ((0x80u | (c & 0x3F)) << 8) | (2u << 24);
    else
      t[128 + k] = (0xE0u | (c >> 12)) | ((0x80u | ((c >> 6) & 0x3F)) << 8) | ((0x80u | (c & 0x3F)) << 16) | (3u << 24);
  }
  return t;
}
constexpr auto kUtf8 = makeUtf8Table();

inline std::uint32_t utf8Of(unsigned char b, std::uint32_t tabAs) { return b == '\t' ? tabAs | (1u << 24) : kUtf8[b]; }

// Writes the character of `b` at `out` with one 4-byte store (the bytes past the character
// are overwritten by what follows) and returns the end of the character.
inline char* putChar(char* out, unsigned char b, std::uint32_t tabAs) {
  const std::uint32_t u = utf8Of(b, tabAs);
  const std::array<char, 4> bytes{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), 0};
  std::memcpy(out, bytes.data(), 4);
  return out + (u >> 24);
}

#if defined(MEVRO_X86_DISPATCH)
// For eight bytes of which those marked in the index are two-byte characters: the byte
// shuffle that packs their interleaved (first, second) UTF-8 bytes into place, dropping
// the unused second byte of each one-byte character.
struct PackTable {
  std::array<std::array<std::uint8_t, 16>, 256> shuffle{};
  std::array<std::uint8_t, 256> length{};
};
constexpr PackTable makePackTable() {
  PackTable t;
  for (std::size_t m = 0; m < 256; ++m) {
    std::size_t k = 0;
    for (std::uint8_t i = 0; i < 8; ++i) {
      t.shuffle[m][k++] = static_cast<std::uint8_t>(2 * i);
      if (m >> i & 1) t.shuffle[m][k++] = static_cast<std::uint8_t>(2 * i + 1);
    }
    t.length[m] = static_cast<std::uint8_t>(k);
    while (k < 16) t.shuffle[m][k++] = 0x80;  // zero
  }
  return t;
}
alignas(16) constexpr PackTable kPack = makePackTable();

// Converts the first `n` (1-16) bytes of the block `x` (tabs already replaced): copied when
// they are all ASCII, converted with vector arithmetic and two byte shuffles when they are
// ASCII, Cyrillic letters (0xC0-0xFF) and Ё/ё. Writes at most 32 bytes at `out`; false,
// with nothing written, for a block of other characters.
MEVRO_TARGET_SSSE3 inline bool decodeBlockSsse3(char*& out, __m128i x, unsigned n) {
  const unsigned inBlock = n == 16 ? 0xFFFFu : (1u << n) - 1;
  if ((static_cast<unsigned>(_mm_movemask_epi8(x)) & inBlock) == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
    out += n;
    return true;
  }
  const __m128i ascii = _mm_cmpgt_epi8(x, _mm_set1_epi8(-1));
  const __m128i cyrillic = _mm_andnot_si128(ascii, _mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(0xBF))));
  const __m128i yoLower = _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xB8)));                    // ё
  const __m128i yo = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xA8))), yoLower);  // Ё, ё
  const __m128i twoByte = _mm_or_si128(cyrillic, yo);
  if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, twoByte))) & inBlock) != inBlock) return false;
  // U+0410-U+043F (0xC0-0xEF) and Ё are D0 xx, U+0440-U+044F (0xF0-0xFF) and ё D1 xx;
  // the second byte is the code page byte less 0x30, 0x70 or 0x27.
  const __m128i upperRow = _mm_and_si128(cyrillic, _mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(0xEF))));
  const __m128i lead = _mm_xor_si128(_mm_set1_epi8(static_cast<char>(0xD0)),
                                     _mm_and_si128(_mm_or_si128(upperRow, yoLower), _mm_set1_epi8(1)));
  const __m128i first = _mm_or_si128(_mm_and_si128(ascii, x), _mm_andnot_si128(ascii, lead));
  __m128i sub = _mm_xor_si128(_mm_set1_epi8(0x30), _mm_and_si128(upperRow, _mm_set1_epi8(0x30 ^ 0x70)));
  sub = _mm_xor_si128(sub, _mm_and_si128(yo, _mm_set1_epi8(0x30 ^ 0x27)));
  const __m128i second = _mm_sub_epi8(x, sub);
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(twoByte)) & inBlock;
  const unsigned low = mask & 0xFF, high = mask >> 8;
  char* const start = out;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(_mm_unpacklo_epi8(first, second),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[low].data()))));
  out += kPack.length[low];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(_mm_unpackhi_epi8(first, second),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[high].data()))));
  // The bytes past `n` count as one-byte characters: what they wrote is dropped. (Each
  // length is 8 plus the two-byte characters among its eight.)
  out = start + n + kPack.length[low] + kPack.length[high] - 16;
  return true;
}

// Byte shuffles that move the last `n` bytes of a block to its start (row n), zeros after.
constexpr std::array<std::array<std::uint8_t, 16>, 16> makeTailShifts() {
  std::array<std::array<std::uint8_t, 16>, 16> t{};
  for (std::size_t n = 0; n < 16; ++n)
    for (std::size_t i = 0; i < 16; ++i) t[n][i] = static_cast<std::uint8_t>(i < n ? i + 16 - n : 0x80);
  return t;
}
alignas(16) constexpr auto kTailShift = makeTailShifts();

// The whole of `p`..`end` for processors with SSSE3, sixteen bytes at a time. The last
// bytes (fewer than sixteen) are loaded as a whole block from within the memory page
// that holds them, so the load never touches a page the input does not reach; the bytes
// it reads past the input are masked off and never used. A block of other characters
// goes byte by byte through the table.
MEVRO_TARGET_SSSE3 __attribute__((no_sanitize("address"))) char* decodeSsse3(char* out, const unsigned char* p,
                                                                             const unsigned char* end, char tabAs) {
  const __m128i tabs = _mm_set1_epi8('\t');
  const __m128i replacement = _mm_set1_epi8(tabAs);
  const auto tab = static_cast<std::uint32_t>(static_cast<unsigned char>(tabAs));
  constexpr std::uintptr_t kPage = 4096;
  while (p != end) {
    const auto n = static_cast<unsigned>(std::min<std::ptrdiff_t>(end - p, 16));
    __m128i x;
    if (n == 16 || (reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) <= kPage - 16) {
      x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
      // Near the end of a page: the block that ends with the input starts in that page.
      x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(kTailShift[n].data())));
    }
    const __m128i isTab = _mm_cmpeq_epi8(x, tabs);
    x = _mm_or_si128(_mm_andnot_si128(isTab, x), _mm_and_si128(isTab, replacement));
    if (decodeBlockSsse3(out, x, n)) {
      p += n;
      continue;
    }
    for (unsigned k = 0; k < n; ++k) out = putChar(out, *p++, tab);
  }
  return out;
}
#endif

}  // namespace

char* decodeInto(char* out, std::string_view bytes, char tabAs) {
#if defined(MEVRO_X86_DISPATCH)
  if (cpuHasSsse3()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return decodeSsse3(out, p, p + bytes.size(), tabAs);
  }
#endif
  return decodeIntoPortable(out, bytes, tabAs);
}

char* decodeIntoPortable(char* out, std::string_view bytes, char tabAs) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  const auto tab = static_cast<std::uint32_t>(static_cast<unsigned char>(tabAs));
#if defined(__SSE2__)
  // Sixteen bytes at a time: a block of ASCII is copied as it is (tabs replaced), a block
  // with a byte of 0x80 or above goes byte by byte through the table. With 16 bytes of
  // input left there are at least 48 bytes of room, so no store passes the end.
  const __m128i tabs = _mm_set1_epi8('\t');
  const __m128i replacement = _mm_set1_epi8(tabAs);
  while (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(x) == 0) {
      const __m128i isTab = _mm_cmpeq_epi8(x, tabs);
      x = _mm_or_si128(_mm_andnot_si128(isTab, x), _mm_and_si128(isTab, replacement));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
      out += 16;
      p += 16;
      continue;
    }
    for (int k = 0; k < 16; ++k) out = putChar(out, *p++, tab);
  }
#endif
  // Two bytes of input left leave six bytes of room for the 4-byte store; the last byte
  // is written as long as it is.
  for (; end - p >= 2; ++p) out = putChar(out, *p, tab);
  if (p != end) {
    const std::uint32_t u = utf8Of(*p, tab);
    for (std::uint32_t k = 0; k < (u >> 24); ++k) *out++ = static_cast<char>(u >> (8 * k));
  }
  return out;
}

std::string decode(std::string_view bytes) {
  std::string out(bytes.size() * 3 + kDecodeSlack, '\0');
  out.resize(static_cast<std::size_t>(decodeInto(out.data(), bytes) - out.data()));
  return out;
}

bool encode(std::string_view utf8, std::string& out, std::vector<std::string>* unrepresentable) {
  out.clear();
  out.reserve(utf8.size());
  bool ok = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = nextUtf8(utf8, i);
    const int b = byteFor(c);
    if (b >= 0) {
      out += static_cast<char>(b);
      continue;
    }
    ok = false;
    out += '?';
    if (unrepresentable) {
      std::string ch;
      appendUtf8(ch, c);
      bool seen = false;
      for (const auto& u : *unrepresentable) seen = seen || u == ch;
      if (!seen) unrepresentable->push_back(ch);
    }
  }
  return ok;
}

int codePageByte(char32_t c) { return byteFor(c); }
char32_t readUtf8Char(std::string_view s, std::size_t& i) { return nextUtf8(s, i); }
void appendUtf8Char(std::string& out, char32_t c) { appendUtf8(out, c); }

std::string encodeOrDie(std::string_view utf8) {
  std::string out;
  encode(utf8, out);
  return out;
}

std::string unrepresentableMessage(const std::vector<std::string>& characters, std::string_view lead) {
  std::string msg = std::string(lead) + " ";
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (i) msg += ' ';
    msg += characters[i];
  }
  return msg;
}

char foldCaseByte(char c) { return static_cast<char>(kFold[static_cast<unsigned char>(c)]); }

std::string foldCase(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = foldCaseByte(c);
  return out;
}

std::string_view trimSpaces(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

double numericValue(std::string_view s) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  skipBlanks();
  double sign = 1;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') sign = -1;
    ++i;
    skipBlanks();
  }
  double value = 0;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ' ')) {
    if (s[i] != ' ') value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      value += (s[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
  }
  return sign * value;
}

}  // namespace mevro
