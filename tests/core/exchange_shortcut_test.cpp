// SPDX-License-Identifier: GPL-3.0-or-later
// Internet shortcut files as real systems write them, and text that comes from outside
// put into the catalogue's code page.
#include <gtest/gtest.h>

#include "core/exchange/import_text.h"
#include "core/exchange/internet_shortcut.h"

namespace mevro {
namespace {

std::string utf16le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

struct ShortcutCase {
  // Label printed when the case fails.
  const char* what;
  std::string bytes;
  // nullopt means no address may be found at all.
  std::optional<std::string> address;
};

TEST(InternetShortcut, FindsTheAddressWhereverRealFilesPutIt) {
  const ShortcutCase cases[] = {
      {"plain", "[InternetShortcut]\r\nURL=http://example.com/\r\n", "http://example.com/"},
      {"DEFAULT section first, IDList before URL",
       "[DEFAULT]\r\nBASEURL=http://base.example/\r\n[InternetShortcut]\r\nIDList=\r\nHotKey=0\r\n"
       "URL=http://real.example/page\r\nModified=20F06BA06D07BD014D\r\n",
       "http://real.example/page"},
      {"several '=' in the value", "[InternetShortcut]\nURL=http://a.example/q?x=1&y=2\n",
       "http://a.example/q?x=1&y=2"},
      {"key and section in another case, blanks around", "[internetshortcut]\n  url = http://c.example/ \n",
       "http://c.example/"},
      {"URL= of another section is not taken", "[Other]\nURL=http://wrong/\n[InternetShortcut]\nIconIndex=0\n",
       std::nullopt},
      {"no address at all", "just text\n", std::nullopt},
      {"Unicode section in UTF-7 wins",
       "[InternetShortcut]\r\nURL=http://ru.example/?????\r\n[InternetShortcut.W]\r\n"
       "URL=http://ru.example/+BB8EQAQ4BDIENQRC-\r\n",
       "http://ru.example/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"UTF-7 '+-' is a plus", "[InternetShortcut.W]\nURL=http://p.example/a+-b\n", "http://p.example/a+b"},
      {"UTF-16 with byte-order mark", utf16le(u"[InternetShortcut]\r\nURL=http://w.example/\u4E2D\r\n"),
       "http://w.example/\xE4\xB8\xAD"},
      {"code-page bytes", "[InternetShortcut]\r\nURL=http://k.example/\xCF\r\n", "http://k.example/\xD0\x9F"},
      {"byte-order mark before code-page bytes", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://k.example/\xCF\r\n",
       "http://k.example/\xD0\x9F"},
  };
  // Each expected address is UTF-8; whatever the encoding of the file, the reader's result is
  // compared byte for byte.
  for (const auto& c : cases) EXPECT_EQ(readShortcutAddress(c.bytes), c.address) << c.what;
}

TEST(ImportText, AddressesKeepEveryCharacterAndNamesCountTheirReplacements) {
  // Cyrillic fits the code page; Chinese is percent-encoded; '*' could split the record.
  EXPECT_EQ(addressToCodePage("http://x/\xD0\x9F-\xE4\xB8\xAD*\r"), "http://x/\xCF-%E4%B8%AD%2A%0D");
  // The flag is set only when a character outside the code page was replaced; a '?' already in the
  // name does not set it.
  bool changed = false;
  EXPECT_EQ(nameToCodePage("Who? \xD0\x9F", changed), "Who? \xCF");
  EXPECT_FALSE(changed);
  // The literal is split because a hex escape takes every hex digit after it: "\xADb" would be
  // read as one escape.
  EXPECT_EQ(nameToCodePage("a\xE4\xB8\xAD"
                           "b",
                           changed),
            "a?b");
  EXPECT_TRUE(changed);
  // Valid UTF-8 with one two-byte sequence among ASCII.
  EXPECT_TRUE(isValidUtf8("plain ascii text that is long enough \xD0\x9F"));
  // Code-page bytes that do not form UTF-8 sequences are rejected, which separates the two
  // encodings of imported text.
  EXPECT_FALSE(isValidUtf8("bytes of the code page \xCF\xF0"));
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // a surrogate
}

}  // namespace
}  // namespace mevro
