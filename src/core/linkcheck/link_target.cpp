// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linkcheck/link_target.h"

#include <algorithm>
#include <cctype>

#include "core/launch/open_url.h"
#include "core/storage/codepage.h"

namespace mevro {

namespace {

// Upper-case digits for the %XX escapes that percentEncodeUnsafe writes.
constexpr char kHex[] = "0123456789ABCDEF";

// Each byte goes through unsigned char, so bytes above 127 reach tolower as valid values.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' needs two characters after it: "%41" gives "A", while "%zz" and a '%' at the end stay as
// they are.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// "C:\…", "C:/…" and "\\server\…": paths of the Windows program's catalogues.
bool isWindowsPath(std::string_view a) {
  if (a.size() >= 3 && std::isalpha(static_cast<unsigned char>(a[0])) && a[1] == ':' && (a[2] == '\\' || a[2] == '/'))
    return true;
  // A UNC path begins with two backslashes.
  return a.size() >= 2 && a[0] == '\\' && a[1] == '\\';
}

LinkTarget fileTarget(std::filesystem::path path) {
  LinkTarget t;
  t.kind = LinkTarget::Kind::File;
  t.path = std::move(path);
  return t;
}

}  // namespace

// Each unsafe byte becomes three characters: a space gives "%20" and the byte 0xE9 gives "%E9".
// '%' itself is kept, so escapes already in the text are not encoded twice.
std::string percentEncodeUnsafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unsafe = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
                        c == '`' || c == '{' || c == '|' || c == '}';
    if (unsafe) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

LinkTarget linkTarget(std::string_view address) {
  // The stored bytes are decoded to UTF-8 first, and only blanks and tabs are trimmed.
  const std::string utf8 = decode(address);
  std::string_view a = utf8;
  while (!a.empty() && (a.front() == ' ' || a.front() == '\t')) a.remove_prefix(1);
  while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.remove_suffix(1);
  // Empty and leading-'-' addresses keep the default kind, NotChecked.
  if (a.empty() || a.front() == '-') return {};
  if (isWindowsPath(a)) return fileTarget(std::filesystem::path(std::string(a)));

  // The same reading of the address as opening it: a scheme as it stands, an absolute
  // path as a file, anything else as a web address.
  const std::string url = desktopUrl(a);
  // When the URL holds no colon, substr takes the whole text as the scheme, and since that matches
  // no checked scheme the address is not checked.
  const auto colon = url.find(':');
  const std::string scheme = lower(std::string_view(url).substr(0, colon));
  if (scheme == "file") {
    std::string_view rest = std::string_view(url).substr(colon + 1);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const auto slash = rest.find('/');
      const std::string_view host = rest.substr(0, slash);
      if (!host.empty() && lower(host) != "localhost")
        return fileTarget(std::filesystem::path("//" + std::string(rest)));
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return fileTarget(std::filesystem::path(percentDecode(rest)));
  }
  if (scheme != "http" && scheme != "https" && scheme != "ftp") return {};

  // scheme://authority/path?query#fragment: the authority as typed (an international
  // name stays UTF-8 for the client to convert), the rest percent-encoded, the fragment
  // dropped (it never goes to the server).
  const auto authorityStart = url.find("//", colon);
  // The "//" must follow the colon directly: "http:x" is not checked.
  if (authorityStart != colon + 1) return {};
  const auto pathStart = url.find_first_of("/?#", authorityStart + 2);
  const std::string authority = url.substr(
      authorityStart + 2, pathStart == std::string::npos ? std::string::npos : pathStart - authorityStart - 2);
  std::string rest = pathStart == std::string::npos ? std::string() : url.substr(pathStart);
  if (const auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);

  std::string_view host = authority;
  // User information ends at the last '@'. A bracketed IPv6 host keeps its brackets; without a
  // ']', find gives npos and npos + 1 wraps to 0, which leaves the host empty.
  if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else if (const auto portColon = host.find(':'); portColon != std::string_view::npos) {
    host = host.substr(0, portColon);
  }
  // With no host the whole URL, fragment included, is encoded and handed on.
  if (host.empty()) {
    LinkTarget t;
    t.kind = LinkTarget::Kind::Network;
    t.url = percentEncodeUnsafe(url);  // the client reports it as malformed
    return t;
  }

  LinkTarget t;
  t.kind = LinkTarget::Kind::Network;
  // Lower case, so "Ex.org" and "ex.org" share one per-host limit.
  t.host = lower(host);
  t.url = scheme + "://" + authority + percentEncodeUnsafe(rest);
  return t;
}

}  // namespace mevro
