// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/page_charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <optional>

#include "core/exchange/import_text.h"

namespace mevro {
namespace {

// How far into the page a browser looks for a <meta> declaration.
constexpr std::size_t kPrescanBytes = 1024;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool startsWithIgnoringCase(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lowerAscii(s[at + k]) != word[k]) return false;
  return true;
}

std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The charset named in a Content-Type value: "text/html; charset=koi8-r".
std::string charsetOfContentType(std::string_view content) {
  const std::string low = lowered(content);
  for (std::size_t at = low.find("charset"); at != std::string::npos; at = low.find("charset", at + 1)) {
    std::size_t p = at + 7;
    while (p < low.size() && isSpace(low[p])) ++p;
    if (p >= low.size() || low[p] != '=') continue;
    ++p;
    while (p < low.size() && isSpace(low[p])) ++p;
    if (p < low.size() && (low[p] == '"' || low[p] == '\'')) {
      const char quote = low[p++];
      const std::size_t end = low.find(quote, p);
      if (end == std::string::npos) return {};
      return low.substr(p, end - p);
    }
    std::size_t end = p;
    while (end < low.size() && !isSpace(low[end]) && low[end] != ';') ++end;
    return low.substr(p, end - p);
  }
  return {};
}

// Reads the attributes of a tag from `p` (just after its name) to its '>'; calls
// `each(name, value)` with the name in lower case. Returns the position after the tag.
template <class Each>
std::size_t readAttributes(std::string_view s, std::size_t p, Each&& each) {
  while (p < s.size()) {
    while (p < s.size() && (isSpace(s[p]) || s[p] == '/')) ++p;
    if (p >= s.size()) return p;
    if (s[p] == '>') return p + 1;
    const std::size_t nameStart = p;
    while (p < s.size() && !isSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/') ++p;
    const std::string name = lowered(s.substr(nameStart, p - nameStart));
    while (p < s.size() && isSpace(s[p])) ++p;
    std::string_view value;
    if (p < s.size() && s[p] == '=') {
      ++p;
      while (p < s.size() && isSpace(s[p])) ++p;
      if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
        const char quote = s[p++];
        const std::size_t end = s.find(quote, p);
        const std::size_t stop = end == std::string_view::npos ? s.size() : end;
        value = s.substr(p, stop - p);
        p = end == std::string_view::npos ? s.size() : end + 1;
      } else {
        const std::size_t start = p;
        while (p < s.size() && !isSpace(s[p]) && s[p] != '>') ++p;
        value = s.substr(start, p - start);
      }
    }
    each(name, value);
  }
  return p;
}

// The iconv name of a charset label, with the labels browsers read as another charset
// mapped as they map them; empty when the label stands for the code page or for UTF-8.
enum class Known { CodePage, Utf8, Other };
Known classify(const std::string& label, std::string& iconvName) {
  if (label == "windows-1251" || label == "cp1251" || label == "x-cp1251") return Known::CodePage;
  // A page cannot declare UTF-16 in its own bytes: browsers take such a page as UTF-8.
  if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8" || label.starts_with("utf-16") ||
      label == "unicode" || label == "ucs-2")
    return Known::Utf8;
  for (const char* latin1 : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "us-ascii", "ascii", "cp819",
                             "ibm819", "iso-ir-100", "windows-1252", "cp1252", "x-cp1252"})
    if (label == latin1) {
      iconvName = "WINDOWS-1252";
      return Known::Other;
    }
  if (label == "gb2312" || label == "gbk" || label == "x-gbk" || label == "chinese") {
    iconvName = "GBK";
    return Known::Other;
  }
  if (label == "iso-8859-9" || label == "latin5") {
    iconvName = "WINDOWS-1254";
    return Known::Other;
  }
  iconvName = label;
  return Known::Other;
}

// Converts with iconv into UTF-8; nullopt when the system has no such charset.
std::optional<std::string> iconvToUtf8(std::string_view bytes, const std::string& charset) {
  // A label is letters, digits and a few marks; anything else (an iconv suffix such as
  // "//IGNORE" included) names no charset.
  for (const char c : charset) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == ':';
    if (!plain) return std::nullopt;
  }
  if (charset.empty()) return std::nullopt;
  iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  while (inLeft > 0) {
    char* to = out.data() + written;
    std::size_t toLeft = out.size() - written;
    const std::size_t r = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    written = out.size() - toLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // A byte the charset does not allow (or a sequence cut off at the end): U+FFFD, and
    // on with the next byte.
    if (out.size() - written < 3) out.resize(out.size() * 2);
    out.replace(written, 3, "\xEF\xBF\xBD");
    written += 3;
    ++in;
    --inLeft;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Whatever a stateful charset still holds.
  for (;;) {
    char* to = out.data() + written;
    std::size_t toLeft = out.size() - written;
    const std::size_t r = ::iconv(cd, nullptr, nullptr, &to, &toLeft);
    written = out.size() - toLeft;
    if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    out.resize(out.size() * 2);
  }
  ::iconv_close(cd);
  out.resize(written);
  return out;
}

}  // namespace

std::string declaredCharset(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, kPrescanBytes);
  std::size_t p = 0;
  while (p < head.size()) {
    const std::size_t lt = head.find('<', p);
    if (lt == std::string_view::npos) break;
    if (head.substr(lt, 4) == "<!--") {
      const std::size_t end = head.find("-->", lt + 4);
      if (end == std::string_view::npos) break;
      p = end + 3;
      continue;
    }
    if (!startsWithIgnoringCase(head, lt + 1, "meta") || lt + 5 >= head.size() ||
        !(isSpace(head[lt + 5]) || head[lt + 5] == '/')) {
      p = lt + 1;
      continue;
    }
    std::string charset;
    std::string httpEquiv;
    std::string content;
    p = readAttributes(head, lt + 5, [&](const std::string& name, std::string_view value) {
      if (name == "charset" && charset.empty()) charset = lowered(trimSpace(value));
      if (name == "http-equiv") httpEquiv = lowered(trimSpace(value));
      if (name == "content" && content.empty()) content = std::string(value);
    });
    if (!charset.empty()) return charset;
    if (httpEquiv == "content-type") {
      std::string fromContent = charsetOfContentType(content);
      if (!fromContent.empty()) return std::string(trimSpace(fromContent));
    }
  }
  return {};
}

namespace {

// The page as UTF-8 that holds: every byte that starts no valid sequence (an overlong
// form of a line break included) becomes U+FFFD, as browsers read such a page. Valid text
// is returned as it stands; a mended copy goes to `storage`.
std::string_view validUtf8(std::string_view text, std::string& storage) {
  if (isValidUtf8(text)) return text;
  std::string mended;
  mended.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const std::size_t len = b0 < 0x80             ? 1
                            : (b0 & 0xE0) == 0xC0 ? 2
                            : (b0 & 0xF0) == 0xE0 ? 3
                            : (b0 & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (len != 0 && i + len <= text.size() && isValidUtf8(text.substr(i, len))) {
      mended.append(text.substr(i, len));
      i += len;
    } else {
      mended += "\xEF\xBF\xBD";
      ++i;
    }
  }
  storage = std::move(mended);
  return storage;
}

PageText readDeclaredPageText(std::string_view bytes, std::string& storage) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return {PageText::Form::Utf8, bytes.substr(3)};
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    storage = utf16ToUtf8(bytes.substr(2), starts("\xFE\xFF"));
    return {PageText::Form::Utf8, storage};
  }
  const std::string label = declaredCharset(bytes);
  if (label.empty()) return {PageText::Form::Undeclared, bytes};
  std::string iconvName;
  switch (classify(label, iconvName)) {
    case Known::CodePage: return {PageText::Form::CodePage, bytes};
    case Known::Utf8: return {PageText::Form::Utf8, bytes};
    case Known::Other: break;
  }
  auto converted = iconvToUtf8(bytes, iconvName);
  if (!converted) return {PageText::Form::Undeclared, bytes};
  storage = std::move(*converted);
  return {PageText::Form::Utf8, storage};
}

}  // namespace

PageText readPageText(std::string_view bytes, std::string& storage) {
  PageText page = readDeclaredPageText(bytes, storage);
  if (page.form != PageText::Form::Utf8) return page;
  std::string mended;
  page.text = validUtf8(page.text, mended);
  if (page.text.data() == mended.data()) {
    storage = std::move(mended);
    page.text = storage;
  }
  return page;
}

}  // namespace mevro
