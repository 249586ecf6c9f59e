// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/internet_shortcut.h"

#include "core/exchange/import_text.h"
#include "core/storage/text_buffer.h"

namespace mevro {
namespace {

// Only ASCII letters are folded. Other bytes compare as they are, so "internetshortcut" and "URL"
// match in any mix of cases.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The shortcut's text as UTF-8, whatever its encoding: the bytes themselves when they
// are UTF-8 already (the usual case), else converted into `scratch`.
std::string_view shortcutText(std::string_view bytes, std::string& scratch) {
  // FF FE marks little-endian and FE FF big-endian UTF-16. The mark is dropped before converting,
  // and the result lives in `scratch`.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return scratch = utf16ToUtf8(bytes.substr(2), false);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return scratch = utf16ToUtf8(bytes.substr(2), true);
  // A byte-order mark before text that is no UTF-8 after all: the code page, as without it.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Well-formed UTF-8 comes back as a view into `bytes` (past any UTF-8 mark), with no copy.
  if (isValidUtf8(bytes)) return bytes;
  return scratch = externalTextToUtf8(bytes);
}

}  // namespace

std::optional<std::string_view> shortcutAddress(std::string_view bytes, std::string& scratch) {
  const std::string_view text = shortcutText(bytes, scratch);
  enum class Section { Other, Plain, Unicode } section = Section::Other;
  std::optional<std::string_view> plain;
  std::optional<std::string_view> unicode;
  // Lines are trimmed first. A line starting with '[' changes the section, and without ']' the
  // rest of the line is taken as its name. Keys outside the two shortcut sections, such as BASEURL
  // under [DEFAULT], are skipped.
  forEachLine(text, [&](std::string_view raw) {
    const std::string_view line = trimBlanks(raw);
    if (!line.empty() && line.front() == '[') {
      const auto close = line.find(']');
      const std::string_view name =
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      section = equalsIgnoringCase(trimBlanks(name), "InternetShortcut")     ? Section::Plain
                : equalsIgnoringCase(trimBlanks(name), "InternetShortcut.W") ? Section::Unicode
                                                                             : Section::Other;
      return;
    }
    if (section == Section::Other) return;
    const auto eq = line.find('=');
    // The key is trimmed and compared without case, and the value is everything after the first
    // '=', so an '=' inside a query string stays. Only the first non-empty URL of each section is
    // kept.
    if (eq == std::string_view::npos || !equalsIgnoringCase(trimBlanks(line.substr(0, eq)), "URL")) return;
    const std::string_view value = trimBlanks(line.substr(eq + 1));
    if (value.empty()) return;
    if (section == Section::Plain && !plain) plain = value;
    if (section == Section::Unicode && !unicode) unicode = value;
  });
  // The [InternetShortcut.W] address wins even when its section comes before [InternetShortcut].
  if (unicode) {
    // The value may stand in `scratch` itself: decode before replacing it.
    std::string decoded = utf7ToUtf8(*unicode);
    scratch = std::move(decoded);
    return std::string_view(scratch);
  }
  return plain;
}

// The copy makes the result independent of `scratch`, which ends with this call.
std::optional<std::string> readShortcutAddress(std::string_view bytes) {
  std::string scratch;
  const auto address = shortcutAddress(bytes, scratch);
  if (!address) return std::nullopt;
  return std::string(*address);
}

}  // namespace mevro
