// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text whose encoding is part of its type, for code that handles both at once (imports
// of UTF-8 bookmark files, reports in HTML): the data folder's Windows-1251 bytes are a
// `Cp1251Text`, Unicode text a `Utf8Text`, and the only ways between them are the two
// conversions below. Plain std::string keeps its meaning elsewhere: raw lines of the
// data folder are Windows-1251, messages and texts for the screen are UTF-8.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/codepage.h"
#include "core/storage/result.h"

namespace mevro {

struct Cp1251Text {
  std::string bytes;
  friend bool operator==(const Cp1251Text&, const Cp1251Text&) = default;
};

struct Utf8Text {
  std::string text;
  friend bool operator==(const Utf8Text&, const Utf8Text&) = default;
};

// Every Windows-1251 byte has a character, so this never fails.
inline Utf8Text toUtf8(const Cp1251Text& in) { return {decode(in.bytes)}; }

// Text the code page cannot hold is refused with the message that names the characters;
// nothing is stored half-converted.
inline Result<Cp1251Text> toCp1251(const Utf8Text& in) {
  Cp1251Text out;
  std::vector<std::string> missing;
  if (!encode(in.text, out.bytes, &missing)) return Result<Cp1251Text>::failure(unrepresentableMessage(missing));
  return out;
}

}  // namespace mevro
