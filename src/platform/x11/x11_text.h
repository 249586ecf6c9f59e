// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window titles as X stores them, decoded to UTF-8: _NET_WM_NAME is UTF-8; WM_NAME
// carries its encoding as its type (STRING is Latin-1, COMPOUND_TEXT an ISO 2022 mix of
// character sets, UTF8_STRING).
#include <string>
#include <string_view>

namespace mevro::x11 {

// Latin-1 (ISO 8859-1) bytes to UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// COMPOUND_TEXT to UTF-8. Understood: ASCII and the right halves of ISO 8859-1 and
// ISO 8859-5 (Cyrillic), and UTF-8 segments; characters of other sets read as '?'.
std::string compoundTextToUtf8(std::string_view bytes);

}  // namespace mevro::x11
