// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the browsers' profiles of the user.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/import_text.h"
#include "core/storage/line_file.h"

namespace mevro {
namespace fs = std::filesystem;

// The file is not checked for existence here; a Firefox profile yields places.sqlite and a
// Chromium one Bookmarks, both directly inside the profile directory.
fs::path BrowserProfile::bookmarksFile() const {
  return directory / (kind == BrowserKind::Firefox ? "places.sqlite" : "Bookmarks");
}

std::string BrowserProfile::label() const {
  return (kind == BrowserKind::Firefox ? "Firefox - " : "Chromium - ") + name;
}

// Reads the ini one line at a time, tracking which kind of section the last bracketed header
// opened, then turns each collected profile entry that has a Path into a BrowserProfile.
std::vector<BrowserProfile> parseFirefoxProfiles(std::string_view iniBytes, const fs::path& base) {
  struct Entry {
    std::string name, path;
    bool relative = true, isDefault = false;
  };
  std::vector<Entry> entries;
  std::vector<std::string> installDefaults;
  enum class In { Other, Profile, Install } in = In::Other;
  for (const std::string& raw : splitLines(iniBytes)) {
    const std::string_view line = trimBlanks(raw);
    if (line.starts_with("[")) {
      in = line.starts_with("[Profile") ? In::Profile : line.starts_with("[Install") ? In::Install : In::Other;
      // A new entry is opened at each [Profile...] header because the key lines below write into
      // entries.back(); keys in any other section never reach that call.
      if (in == In::Profile) entries.emplace_back();
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimBlanks(line.substr(0, eq));
    // The value is copied into a std::string because an [Install...] Default is kept in
    // installDefaults, beyond the life of this line.
    const std::string value(trimBlanks(line.substr(eq + 1)));
    if (in == In::Install && key == "Default") installDefaults.push_back(value);
    if (in != In::Profile) continue;
    Entry& e = entries.back();
    // A missing IsRelative leaves the path relative, and any value other than "0" keeps it so;
    // only "1" marks Default.
    if (key == "Name")
      e.name = value;
    else if (key == "Path")
      e.path = value;
    else if (key == "IsRelative")
      e.relative = value != "0";
    else if (key == "Default")
      e.isDefault = value == "1";
  }
  std::vector<BrowserProfile> profiles;
  for (const Entry& e : entries) {
    if (e.path.empty()) continue;
    BrowserProfile p;
    p.kind = BrowserKind::Firefox;
    // A profile with no Name is named by its Path instead.
    p.name = e.name.empty() ? e.path : e.name;
    p.directory = e.relative ? base / e.path : fs::path(e.path);
    // An install section's Default is matched against the raw Path text: Default=abc.default marks
    // the profile whose Path is exactly abc.default.
    p.isDefault = std::find(installDefaults.begin(), installDefaults.end(), e.path) != installDefaults.end();
    profiles.push_back(std::move(p));
  }
  // Without an install section, Default=1 names the default profile.
  if (std::none_of(profiles.begin(), profiles.end(), [](const BrowserProfile& p) { return p.isDefault; }))
    for (std::size_t i = 0; i < entries.size() && i < profiles.size(); ++i)
      if (entries[i].isDefault) profiles[i].isDefault = true;
  return profiles;
}

std::vector<BrowserProfile> firefoxProfiles(const fs::path& home) {
  // Firefox keeps its profile list in ~/.mozilla/firefox, newer versions in the XDG
  // configuration folder; both are listed, a profile named twice once.
  std::vector<BrowserProfile> profiles;
  // The ~/.mozilla folder is read first, so when both lists name the same directory, its entry is
  // the one kept.
  for (const fs::path& base : {home / ".mozilla" / "firefox", home / ".config" / "mozilla" / "firefox"}) {
    const auto ini = readFile(base / "profiles.ini");
    if (!ini) continue;
    for (BrowserProfile& p : parseFirefoxProfiles(*ini, base)) {
      const bool known = std::any_of(profiles.begin(), profiles.end(), [&](const BrowserProfile& q) {
        // Paths are compared after lexical normalisation only; nothing on disk is consulted, so
        // symbolic links are not resolved.
        return q.directory.lexically_normal() == p.directory.lexically_normal();
      });
      if (!known) profiles.push_back(std::move(p));
    }
  }
  return profiles;
}

std::vector<BrowserProfile> chromiumProfiles(const fs::path& home) {
  const fs::path base = home / ".config" / "chromium";
  std::vector<BrowserProfile> profiles;
  std::error_code ec;
  // The error_code forms keep a missing ~/.config/chromium from throwing: the loop simply ends and
  // the list stays empty.
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    // Only subfolders that hold a regular Bookmarks file count as profiles.
    if (!it->is_directory(fileEc) || !fs::is_regular_file(it->path() / "Bookmarks", fileEc)) continue;
    BrowserProfile p;
    p.kind = BrowserKind::Chromium;
    p.name = it->path().filename().string();
    p.directory = it->path();
    p.isDefault = p.name == "Default";
    profiles.push_back(std::move(p));
  }
  // The names the user gave the profiles are in "Local State".
  if (const auto state = readFile(base / "Local State")) {
    // Parsing without exceptions turns malformed JSON into a value that is not an object, so the
    // renaming below is skipped.
    const auto json = nlohmann::json::parse(*state, nullptr, false);
    if (json.is_object() && json.contains("profile") && json["profile"].is_object()) {
      const auto& cache = json["profile"].value("info_cache", nlohmann::json::object());
      for (BrowserProfile& p : profiles)
        if (cache.is_object() && cache.contains(p.name) && cache[p.name].is_object() &&
            cache[p.name].contains("name") && cache[p.name]["name"].is_string())
          p.name = cache[p.name]["name"].get<std::string>() + " (" + p.directory.filename().string() + ")";
    }
  }
  // The default profile comes first; the rest follow in path order.
  std::sort(profiles.begin(), profiles.end(), [](const BrowserProfile& a, const BrowserProfile& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return a.directory < b.directory;
  });
  return profiles;
}

std::vector<BrowserProfile> browserProfiles(const fs::path& home) {
  // Firefox profiles come first, with Chromium's appended after them; nothing is removed as a
  // duplicate between the two.
  auto all = firefoxProfiles(home);
  auto chromium = chromiumProfiles(home);
  all.insert(all.end(), chromium.begin(), chromium.end());
  return all;
}

}  // namespace mevro
