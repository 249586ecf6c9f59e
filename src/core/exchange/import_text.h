// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that comes into the catalogue from outside (file names, shortcut files, web pages,
// browser profiles) arrives as Unicode and goes into the data folder's code page here.
// An address is never dropped or stored half-converted: what the code page cannot hold is
// percent-encoded, as a browser does in a URL. A name gets '?' for such characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace mevro {

class LanguageTable;

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// An address (UTF-8) as the address field of a record: characters outside the code page
// become %XX of their UTF-8 bytes; '*' (the field separator) becomes %2A; line breaks
// and other control characters become %XX too, so the record stays one line.
std::string addressToCodePage(std::string_view utf8);
// The same, appended to `out` (a record being built).
void appendAddressToCodePage(std::string& out, std::string_view utf8);

// A name or description (UTF-8) in the code page: characters it cannot hold become '?',
// control characters (line breaks, tabs, NUL bytes) become blanks. `changed` is set when
// a character had to be replaced.
std::string nameToCodePage(std::string_view utf8, bool& changed);
// The same, appended to `out`.
void appendNameToCodePage(std::string& out, std::string_view utf8, bool& changed);

// Character references of HTML text or an attribute value (UTF-8) decoded as a browser
// decodes them: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and "&nbsp;" (with their ';'),
// and numeric ones ("&#38;", "&#x26;", the ';' optional); a numeric one that stands for
// no character (0, a surrogate, beyond Unicode) gives U+FFFD. Other text stays.
std::string decodeCharacterReferences(std::string_view html);

// Text of a file whose encoding is not declared: UTF-8 when it is well-formed UTF-8,
// otherwise the data folder's own code page. Returns UTF-8.
std::string externalTextToUtf8(std::string_view bytes);

// UTF-16 (little or big endian, no byte-order mark) to UTF-8; unpaired surrogates give
// U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-7 (the encoding of the Unicode section of Internet shortcut files) to UTF-8.
std::string utf7ToUtf8(std::string_view text);

// The line of an import's closing message that counts the addresses skipped because they
// begin with '#' (their records would read as Subsection headers); empty when none were.
std::string hashSkippedLine(const LanguageTable& language, std::size_t skipped);

// Bookmark folders nest at most this deep in an import; the bookmarks of deeper folders go
// into their ancestor at this depth, so a hostile file can neither recurse nor build
// paths without end.
inline constexpr std::size_t kFolderDepthLimit = 256;
// A folder's path of names ("Menu / News") stops growing at this many bytes.
inline constexpr std::size_t kFolderPathLimit = 4096;
// Appends " / " and `name` (UTF-8) to a folder path, cut at kFolderPathLimit bytes on a
// character boundary.
void appendFolderName(std::string& path, std::string_view name);

// Removes leading and trailing blanks and tabs (lines of INI-style files).
std::string_view trimBlanks(std::string_view s);

// Counts how often a name had to change: used for the closing message of an import.
struct RenameCounter {
  std::size_t changed = 0;
  std::string name(std::string_view utf8) {
    std::string out;
    append(out, utf8);
    return out;
  }
  void append(std::string& out, std::string_view utf8) {
    bool c = false;
    appendNameToCodePage(out, utf8, c);
    if (c) ++changed;
  }
};

}  // namespace mevro
