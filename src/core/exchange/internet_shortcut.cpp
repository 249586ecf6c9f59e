#include "core/exchange/internet_shortcut.h"

#include "core/exchange/import_text.h"
#include "core/storage/line_file.h"

namespace mevro {
namespace {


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

// The shortcut's text as UTF-8, whatever its encoding.
std::string shortcutText(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return utf16ToUtf8(bytes.substr(2), false);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return utf16ToUtf8(bytes.substr(2), true);
  // A byte-order mark before text that is no UTF-8 after all: the code page, as without it.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return externalTextToUtf8(bytes.substr(3));
  return externalTextToUtf8(bytes);
}

}  // namespace

std::optional<std::string> readShortcutAddress(std::string_view bytes) {
  const std::string text = shortcutText(bytes);
  enum class Section { Other, Plain, Unicode } section = Section::Other;
  std::optional<std::string> plain;
  std::optional<std::string> unicode;
  for (const std::string& raw : splitLines(text)) {
    const std::string_view line = trimBlanks(raw);
    if (!line.empty() && line.front() == '[') {
      const auto close = line.find(']');
      const std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      section = equalsIgnoringCase(trimBlanks(name), "InternetShortcut")     ? Section::Plain
                : equalsIgnoringCase(trimBlanks(name), "InternetShortcut.W") ? Section::Unicode
                                                                            : Section::Other;
      continue;
    }
    if (section == Section::Other) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || !equalsIgnoringCase(trimBlanks(line.substr(0, eq)), "URL")) continue;
    const std::string_view value = trimBlanks(line.substr(eq + 1));
    if (value.empty()) continue;
    if (section == Section::Plain && !plain) plain = std::string(value);
    if (section == Section::Unicode && !unicode) unicode = utf7ToUtf8(value);
  }
  if (unicode) return unicode;
  return plain;
}

}  // namespace mevro
