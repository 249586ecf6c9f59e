// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built-in browser (setting 10 = "1"): the desktop's default web browser, found
// through its desktop entry. Without one, addresses open with xdg-open and no window
// is taken for a browser window.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/browser_definition.h"

namespace mevro {

// The name shown for a browser the desktop does not name; the window shows it in the
// loaded language.
inline constexpr std::string_view kUnnamedBrowser = "Web browser";

inline constexpr std::string_view kDesktopOpener = "xdg-open";

// The fields of a desktop entry that matter here (UTF-8, from its [Desktop Entry] group).
struct DesktopEntry {
  std::string name;
  std::string exec;
  std::string startupWmClass;
};

// Parses the text of a .desktop file; nullopt when it has no Exec line in its
// [Desktop Entry] group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text);

// The Exec line without its field codes (%u, %U, %f, ...; "%%" becomes "%"), trimmed.
std::string execWithoutFieldCodes(std::string_view exec);

// The text the browser's windows carry in their titles. Well-known browsers put their
// vendor's name there ("Mozilla Firefox", "Chromium", ...); others their entry's name.
std::string titleMarkerFor(const DesktopEntry& entry);

// The definition of the desktop's default browser from its desktop entry (the name and
// program are stored in Windows-1251 like a .brw file's lines).
BrowserDefinition definitionFromDesktopEntry(const DesktopEntry& entry);

// The fallback when no default browser can be found: opens addresses with xdg-open and
// matches no window.
BrowserDefinition fallbackBrowserDefinition();

// Finds a desktop file id ("firefox-esr.desktop") in the applications folders of the
// given data folders (XDG_DATA_HOME first, then XDG_DATA_DIRS); a '-' in the id may stand
// for a subfolder. nullopt when none holds it.
std::optional<std::filesystem::path> findDesktopFile(std::string_view desktopId,
                                                     const std::vector<std::filesystem::path>& dataDirs);

// The data folders to search: $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS
// (or /usr/local/share:/usr/share).
std::vector<std::filesystem::path> desktopDataDirs(const char* xdgDataHome, const char* xdgDataDirs, const char* home);

// The built-in definition for a desktop id reported by the desktop (may be empty):
// the entry's definition, or the fallback.
BrowserDefinition builtinBrowserDefinition(std::string_view desktopId,
                                           const std::vector<std::filesystem::path>& dataDirs);

// The name shown as the first entry of the browser list: the built-in name, " (Default)".
std::string defaultBrowserListEntry(const BrowserDefinition& builtin);

}  // namespace mevro
