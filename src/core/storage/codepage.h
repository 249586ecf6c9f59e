// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of the data folder: raw 8-bit lines in Windows-1251, converted to and from
// Unicode (UTF-8) only where text meets the screen or the terminal.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mevro {

// Windows-1251 bytes to UTF-8. Every byte maps to one character, so this never fails.
std::string decode(std::string_view bytes);
// The same into `out`, which must have room for 3 bytes per input byte (the most one
// Windows-1251 character takes in UTF-8) and kDecodeSlack bytes more, which it may
// overwrite; returns the end of what was written. Tabs become `tabAs`.
inline constexpr std::size_t kDecodeSlack = 32;
char* decodeInto(char* out, std::string_view bytes, char tabAs = '\t');
// decodeInto as processors without SSSE3 run it (there it is what decodeInto calls).
char* decodeIntoPortable(char* out, std::string_view bytes, char tabAs = '\t');

// UTF-8 to Windows-1251. Characters the code page cannot hold are collected (as UTF-8,
// each once, in order of appearance) into `unrepresentable` and replaced by '?' in `out`.
// Returns true when every character could be stored.
bool encode(std::string_view utf8, std::string& out, std::vector<std::string>* unrepresentable = nullptr);

// The byte of one Unicode character in the code page; -1 when it has none.
int codePageByte(char32_t c);
// One UTF-8 character at `i` (advanced past it); malformed input gives U+FFFD and one byte.
char32_t readUtf8Char(std::string_view s, std::size_t& i);
void appendUtf8Char(std::string& out, char32_t c);

// Convenience for texts known to be representable (program texts, ASCII).
std::string encodeOrDie(std::string_view utf8);

// The message shown when typed text cannot be stored in the data folder's code page:
// `lead` (English by default; the window passes the loaded language's words) and the
// characters.
inline constexpr std::string_view kUnrepresentableLead =
    "These characters cannot be stored in the catalogue's code page (Windows-1251):";
std::string unrepresentableMessage(const std::vector<std::string>& characters,
                                   std::string_view lead = kUnrepresentableLead);

// Lower case of Windows-1251 text: Latin and Cyrillic letters (Ё/ё and the other
// Cyrillic letters of the code page included); other bytes unchanged.
std::string foldCase(std::string_view bytes);
char foldCaseByte(char c);

// Removes leading and trailing blanks (spaces only, as the catalogue files use them).
std::string_view trimSpaces(std::string_view s);
bool isBlank(std::string_view s);

// Numeric value of a text the way the settings files are read: leading blanks skipped,
// an optional sign, digits and an optional fraction; no number reads as 0.
double numericValue(std::string_view s);

}  // namespace mevro
