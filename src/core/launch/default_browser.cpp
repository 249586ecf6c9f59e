// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/default_browser.h"

#include <array>
#include <cctype>
#include <system_error>

#include "core/storage/codepage.h"
#include "core/storage/line_file.h"

namespace fs = std::filesystem;

namespace mevro {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string storedText(std::string_view utf8) {
  std::string out;
  // encode turns the UTF-8 text into the stored form that a .brw file's lines have.
  encode(utf8, out);
  return out;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text) {
  DesktopEntry entry;
  bool inMainGroup = false;
  for (const std::string& raw : splitLines(text)) {
    const std::string_view line = trimSpaces(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header ends the main group, so keys of later groups are ignored. Reading
      // resumes if the [Desktop Entry] header appears again.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimSpaces(line.substr(0, eq));
    const std::string value(trimSpaces(line.substr(eq + 1)));
    // Keys must match exactly, so localized keys such as Name[de] are skipped. A repeated key
    // keeps its last value.
    if (key == "Name")
      entry.name = value;
    else if (key == "Exec")
      entry.exec = value;
    else if (key == "StartupWMClass")
      entry.startupWmClass = value;
  }
  if (entry.exec.empty()) return std::nullopt;
  return entry;
}

std::string execWithoutFieldCodes(std::string_view exec) {
  std::string out;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] != '%') {
      out += exec[i];
      continue;
    }
    if (i + 1 < exec.size() && exec[i + 1] == '%') out += '%';
    // The character after '%' is consumed as well, and a '%' at the very end adds nothing.
    ++i;  // every other field code is dropped
  }
  // Collapse the blanks a dropped code leaves behind.
  std::string collapsed;
  for (char c : out) {
    // Leading blanks are dropped and every run of blanks becomes one: "prog %u --x" becomes "prog
    // --x" and then "prog --x".
    if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += c;
  }
  return std::string(trimSpaces(collapsed));
}

std::string titleMarkerFor(const DesktopEntry& entry) {
  struct Known {
    std::string_view key;
    std::string_view marker;
  };
  static constexpr std::array<Known, 9> kKnown = {{
      {"firefox", "Mozilla Firefox"},
      {"iceweasel", "Iceweasel"},
      {"librewolf", "LibreWolf"},
      {"chromium", "Chromium"},
      {"google-chrome", "Google Chrome"},
      {"brave", "Brave"},
      {"vivaldi", "Vivaldi"},
      {"microsoft-edge", "Microsoft Edge"},
      {"epiphany", "Web"},
  }};
  // Exec, window class and name are searched together in lower case. The first table key found, in
  // table order, decides, so the order matters when keys overlap.
  const std::string haystack = lower(entry.exec + " " + entry.startupWmClass + " " + entry.name);
  for (const auto& known : kKnown)
    if (haystack.find(known.key) != std::string::npos) return std::string(known.marker);
  // When no known key is found, the entry's name is the marker, and it may be empty.
  return entry.name;
}

BrowserDefinition definitionFromDesktopEntry(const DesktopEntry& entry) {
  BrowserDefinition def;
  // An empty name becomes kUnnamedBrowser before it is encoded.
  def.name = storedText(entry.name.empty() ? std::string(kUnnamedBrowser) : entry.name);
  def.program = storedText(execWithoutFieldCodes(entry.exec));
  def.titleMarker = storedText(titleMarkerFor(entry));
  return def;
}

BrowserDefinition fallbackBrowserDefinition() {
  BrowserDefinition def;
  def.name = std::string(kUnnamedBrowser);
  // The fallback's texts are taken as they stand, and its title marker stays empty.
  def.program = std::string(kDesktopOpener);
  return def;
}

std::optional<fs::path> findDesktopFile(std::string_view desktopId, const std::vector<fs::path>& dataDirs) {
  const auto first = desktopId.find_first_not_of(" \t\r\n");
  const auto last = desktopId.find_last_not_of(" \t\r\n");
  const std::string id(first == std::string_view::npos ? std::string_view()
                                                       : desktopId.substr(first, last - first + 1));
  // An id holding '/' or ".." is refused, so it cannot carry a folder part of its own.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::nullopt;
  std::error_code ec;
  for (const fs::path& dir : dataDirs) {
    const fs::path apps = dir / "applications";
    fs::path direct = apps / id;
    // Errors set ec instead of throwing and count as not found. The folders are tried in the given
    // order, and the first hit wins.
    if (fs::is_regular_file(direct, ec)) return direct;
    // "kde-foo.desktop" may live in applications/kde/foo.desktop.
    std::string rest = id;
    fs::path nested = apps;
    // Each dash moves one folder deeper: "a-b-c.desktop" tries applications/a/b-c.desktop, then
    // applications/a/b/c.desktop.
    for (auto dash = rest.find('-'); dash != std::string::npos; dash = rest.find('-')) {
      nested /= rest.substr(0, dash);
      rest = rest.substr(dash + 1);
      if (fs::is_regular_file(nested / rest, ec)) return nested / rest;
    }
  }
  return std::nullopt;
}

std::vector<fs::path> desktopDataDirs(const char* xdgDataHome, const char* xdgDataDirs, const char* home) {
  std::vector<fs::path> dirs;
  // An unset or empty XDG_DATA_HOME falls back to ~/.local/share. When neither it nor HOME is set,
  // no user folder is searched.
  if (xdgDataHome && *xdgDataHome)
    dirs.emplace_back(xdgDataHome);
  else if (home && *home)
    dirs.push_back(fs::path(home) / ".local" / "share");
  const std::string_view list = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto colon = list.find(':', start);
    const auto piece = list.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    // Empty pieces are skipped: "/x::/y:" gives /x and /y.
    if (!piece.empty()) dirs.emplace_back(std::string(piece));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return dirs;
}

BrowserDefinition builtinBrowserDefinition(std::string_view desktopId, const std::vector<fs::path>& dataDirs) {
  if (auto file = findDesktopFile(desktopId, dataDirs)) {
    if (auto text = readFile(*file)) {
      if (auto entry = parseDesktopEntry(*text)) {
        BrowserDefinition def = definitionFromDesktopEntry(*entry);
        // A definition whose program is empty, such as one from an Exec of only field codes, also
        // falls through to the fallback.
        if (!def.program.empty()) return def;
      }
    }
  }
  return fallbackBrowserDefinition();
}

std::string defaultBrowserListEntry(const BrowserDefinition& builtin) { return builtin.name + " (Default)"; }

}  // namespace mevro
