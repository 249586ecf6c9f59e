// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What checking an address means: asking a server (http, https, ftp), looking for a file
// (file: addresses and local paths), or nothing (mailto: and every other scheme).
#include <filesystem>
#include <string>
#include <string_view>

namespace mevro {

struct LinkTarget {
  enum class Kind { Network, File, NotChecked };
  Kind kind = Kind::NotChecked;
  std::string url;             // Network: the URL handed to the HTTP client (UTF-8, percent-encoded)
  std::string host;            // Network: the host, lower case, for the per-host limit
  std::filesystem::path path;  // File: the file to look for
};

// The target of an address as stored (Windows-1251). A bare host name ("example.org/x")
// is a web address, as when the record is opened; an address that begins with '-' is
// never handed to the client.
LinkTarget linkTarget(std::string_view address);

// Non-ASCII bytes, blanks, control characters and the characters a URL may not hold
// (" < > \ ^ ` { | }) as %XX; everything else as it stands.
std::string percentEncodeUnsafe(std::string_view text);

}  // namespace mevro
