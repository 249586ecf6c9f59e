// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internet shortcut files (*.url): an INI-style text whose [InternetShortcut] section
// names the address in its URL= key, wherever the key stands in the section (real files
// put IDList=, HotKey=, Modified= or a [DEFAULT] section with BASEURL= around it). When
// the address has characters outside the system code page, Windows writes it again in
// UTF-7 under [InternetShortcut.W]; that one is the exact address and wins.
#include <optional>
#include <string>
#include <string_view>

namespace mevro {

// The address of a shortcut file's bytes, as UTF-8; nullopt when the file names none.
// Files in UTF-16 with a byte-order mark and UTF-8 files are read as well as files in
// the code page. The value is everything after the first '=' of the key, trimmed.
std::optional<std::string> readShortcutAddress(std::string_view bytes);
// The same without a copy, for a walk over many files: a view into `bytes`, or into
// `scratch` when the file had to be converted. Valid while both are.
std::optional<std::string_view> shortcutAddress(std::string_view bytes, std::string& scratch);

}  // namespace mevro
